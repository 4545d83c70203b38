#!/usr/bin/env python3
"""Validates JSON designs against docs/design.schema.json.

usage: validate_designs.py SCHEMA FILE...

Each FILE holds what `sdview --json` writes (an array of design objects)
or a single design object.  The schema itself is checked first: it must be
a valid draft 2020-12 schema whose every member has a description.
Exit status 0 when everything is valid, 1 otherwise (the errors are
printed), 2 when python3-jsonschema is missing.
"""
import json
import sys

try:
    from jsonschema import Draft202012Validator
except ImportError:
    print("validate_designs: python3-jsonschema is not installed", file=sys.stderr)
    sys.exit(2)


def undocumented(node, path):
    """Paths of member schemas (under properties) without a description."""
    out = []
    if isinstance(node, dict):
        for key, sub in node.get("properties", {}).items():
            if not isinstance(sub, dict) or "description" not in sub:
                out.append(path + "/properties/" + key)
        for key, sub in node.items():
            out += undocumented(sub, path + "/" + key)
    elif isinstance(node, list):
        for i, sub in enumerate(node):
            out += undocumented(sub, path + "/" + str(i))
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    bad = undocumented(schema, "#")
    for p in bad:
        print("validate_designs: no description for " + p, file=sys.stderr)
    validator = Draft202012Validator(schema)
    errors = 0
    for name in sys.argv[2:]:
        with open(name, encoding="utf-8") as f:
            doc = json.load(f)
        for err in validator.iter_errors(doc):
            errors += 1
            if errors <= 20:
                # The deepest reason under a oneOf says most.
                while err.context:
                    err = max(err.context, key=lambda e: len(list(e.absolute_path)))
                where = "/".join(str(p) for p in err.absolute_path)
                print("validate_designs: %s: %s: %s" % (name, where or "(top)", err.message[:300]), file=sys.stderr)
    return 1 if errors or bad else 0


if __name__ == "__main__":
    sys.exit(main())
