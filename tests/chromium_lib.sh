# Shared by the tests that open a page in headless Chromium (sourced after
# work_lib.sh, not run by itself).  Without Chromium the test is skipped
# (exit 77; in CI a failure, see skip_lib.sh).  The page under test is
# loaded into a frame of a small checking page whose script writes its
# findings into a <pre id="out"> of its own document, which Chromium then
# dumps.
browser=$(command -v chromium || command -v chromium-browser || true)
source "$src/tests/skip_lib.sh" || exit 1
[ -n "$browser" ] || skip "chromium not found"

# chromium_findings [FLAG...] <SCRIPT: $work/page.html opened in a frame of
# the checking page $work/check.html, in a fresh profile with the FLAGs
# added.  The checking page's script first notes whether the page holds
# scripts, fetches anything or brings fonts or style sheets from outside
# (see expect_self_contained), then runs SCRIPT, which has the page's
# document as d and pushes its findings onto out.  What the browser said
# goes to $work/chromium.log, the dumped document to $work/dom.html and
# the findings, as plain text, one a line, to $work/found.
chromium_findings() {
  {
    cat <<'HTML'
<!DOCTYPE html>
<html><body>
<iframe id="f" src="page.html" width="1200" height="800"></iframe>
<pre id="out"></pre>
<script>
document.getElementById('f').addEventListener('load', function () {
  var d = this.contentDocument, out = [];
  out.push('scripts ' + d.querySelectorAll('script').length);
  // Links within the page fetch nothing.
  out.push('fetches ' + d.querySelectorAll('[src],[href]:not([href^="#"]),link,iframe,img,object,embed').length);
  var css = '';
  for (var i = 0; i < d.styleSheets.length; i++)
    for (var j = 0; j < d.styleSheets[i].cssRules.length; j++) css += d.styleSheets[i].cssRules[j].cssText;
  out.push('font-face ' + (css.indexOf('@font-face') >= 0) + ' import ' + (css.indexOf('@import') >= 0));
HTML
    cat
    cat <<'HTML'
  document.getElementById('out').textContent = out.join('\n');
});
</script>
</body></html>
HTML
  } >"$work/check.html"
  local profile
  profile=$(mktemp -d)
  local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
               --disable-component-update --disable-sync --user-data-dir="$profile"
               --allow-file-access-from-files --virtual-time-budget=10000 "$@")
  [ "$(id -u)" = 0 ] && flags+=(--no-sandbox)
  timeout 120 "$browser" "${flags[@]}" --dump-dom "file://$work/check.html" >"$work/dom.html" 2>"$work/chromium.log" ||
    { cat "$work/chromium.log"; rm -rf "$profile"; fail "chromium did not run"; }
  rm -rf "$profile"
  sed -n '/<pre id="out">/,/<\/pre>/p' "$work/dom.html" | sed 's/<[^>]*>//g; s/&amp;/\&/g; s/&quot;/"/g' >"$work/found"
}

# expect LINE: the findings hold LINE as a whole line.
expect() {
  grep -qxF -- "$1" "$work/found" || fail "expected: $1"
}

# The page stands on its own: no scripts, nothing fetched, no fonts or
# style sheets brought in.
expect_self_contained() {
  expect 'scripts 0'
  expect 'fetches 0'
  expect 'font-face false import false'
}
