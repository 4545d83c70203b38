// qv-language-server driven at the level of the protocol, through the
// JSON-RPC library and the message types a language client is built on,
// with what an editor never sends: broken frames, a request before
// initialize, an unknown method, a cancellation right behind its request,
// exit with and without shutdown, and standard input closed.  Besides, a
// template with a structure error opened gives its diagnostics.
//   node driver.mjs SERVER
// Prints one "FAIL (case): ..." line per fault and exits with 1, or says
// that every case passed.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import {
  CancellationTokenSource,
  createMessageConnection,
  ResponseError,
  StreamMessageReader,
  StreamMessageWriter,
} from 'vscode-jsonrpc/node.js';
import {
  DidOpenTextDocumentNotification,
  DocumentSymbolRequest,
  ErrorCodes,
  ExitNotification,
  HoverRequest,
  InitializedNotification,
  InitializeRequest,
  LSPErrorCodes,
  PublishDiagnosticsNotification,
  ShutdownRequest,
} from 'vscode-languageserver-protocol/node.js';

const server = process.argv[2];
if (!server) {
  console.error('usage: node driver.mjs SERVER');
  process.exit(2);
}
const limit = 10000; // milliseconds for any one answer
const work = mkdtempSync(join(tmpdir(), 'qv-lsp-driver-'));
const failures = [];
let current = '';
function check(ok, what) {
  if (!ok) failures.push(`FAIL (${current}): ${what}`);
  return ok;
}
const show = (v) => JSON.stringify(v)?.slice(0, 400);

function within(promise, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing within ${limit} ms`)), limit);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// A template (and a library) whose Else has no If: QVflow's message on
// line 3, 0-based 2.
const broken = '<<qvcode>>\r\nFunction F\r\nElse\r\nReturn\r\n<<endqvcode>>\r\n';
const uriOf = (name) => pathToFileURL(join(work, name)).href;

function frame(body) {
  return `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
}

// One run of the server: a message connection of vscode-jsonrpc over its
// standard input and output, and every message the server sent, in order.
class Session {
  constructor() {
    this.child = spawn(server, [], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.stderr = '';
    this.child.stderr.on('data', (d) => (this.stderr += d));
    this.child.stdin.on('error', () => {}); // a server gone: its status tells
    this.status = new Promise((resolve) => this.child.on('exit', (code, signal) => resolve(signal ?? code)));
    this.seen = [];
    this.wakers = [];
    this.logged = [];
    const inner = new StreamMessageReader(this.child.stdout);
    // Standard output carries nothing but framed messages.
    this.unreadable = [];
    inner.onError((e) => this.unreadable.push(e.message));
    // The connection's reader, with every message noted on its way.
    const tap = {
      onError: inner.onError,
      onClose: inner.onClose,
      onPartialMessage: inner.onPartialMessage,
      listen: (callback) =>
        inner.listen((message) => {
          this.seen.push(message);
          for (const wake of this.wakers.splice(0)) wake();
          callback(message);
        }),
      dispose: () => inner.dispose(),
    };
    const note = (m) => this.logged.push(m);
    this.conn = createMessageConnection(tap, new StreamMessageWriter(this.child.stdin), {
      error: note,
      warn: note,
      info: note,
      log: note,
    });
    this.conn.onNotification(() => {});
    this.conn.onError(() => {});
    this.conn.listen();
  }

  // The first message from index `from` on that `test` takes.
  async waitFor(test, what, from = 0) {
    const find = () => this.seen.slice(from).find(test);
    const wait = (async () => {
      for (let m = find(); ; m = find()) {
        if (m) return m;
        await new Promise((wake) => this.wakers.push(wake));
      }
    })();
    return within(wait, what);
  }

  // Bytes written to the server as they are, past the library's framing.
  raw(bytes) {
    return new Promise((resolve) => this.child.stdin.write(bytes, resolve));
  }

  request(type, params, token) {
    return within(this.conn.sendRequest(type, params, token), `${type.method ?? type}`);
  }

  // The error code a request is answered with, or 'result' for a result.
  async outcome(type, params) {
    try {
      await this.request(type, params);
      return 'result';
    } catch (e) {
      return e instanceof ResponseError ? e.code : `${e.message}`;
    }
  }

  async initialize() {
    const result = await this.request(InitializeRequest.type, {
      processId: process.pid,
      rootUri: pathToFileURL(work).href,
      workspaceFolders: [{ uri: pathToFileURL(work).href, name: 'work' }],
      capabilities: { general: { positionEncodings: ['utf-16'] } },
    });
    await this.conn.sendNotification(InitializedNotification.type, {});
    return result;
  }

  async exitStatus() {
    return within(this.status, 'the server did not end');
  }

  close() {
    this.conn.dispose();
    this.child.kill('SIGKILL');
  }
}

const responses = (session, id) => session.seen.filter((m) => m.id === id && !('method' in m));

async function run(name, body) {
  current = name;
  const s = new Session();
  try {
    await body(s);
    check(s.unreadable.length === 0, `standard output that is no message: ${s.unreadable.slice(0, 3).join('; ')}`);
  } catch (e) {
    check(false, `${e.message}${s.stderr ? `; stderr: ${s.stderr.slice(0, 300)}` : ''}`);
  } finally {
    s.close();
  }
}

await run('before initialize', async (s) => {
  // A request is refused, a notification dropped; then initialize.
  check((await s.outcome(HoverRequest.type, { textDocument: { uri: uriOf('A.TEM') }, position: { line: 0, character: 0 } })) ===
    ErrorCodes.ServerNotInitialized, 'a request before initialize is not refused with ServerNotInitialized (-32002)');
  await s.conn.sendNotification(DidOpenTextDocumentNotification.type, {
    textDocument: { uri: uriOf('EARLY.TEM'), languageId: 'qv', version: 1, text: broken },
  });
  const result = await s.initialize();
  check(result?.capabilities?.textDocumentSync !== undefined, `initialize's result: ${show(result)}`);
  check(!s.seen.some((m) => m.method === PublishDiagnosticsNotification.type.method && m.params?.uri === uriOf('EARLY.TEM')),
    'a document opened before initialize was analysed');
  check((await s.outcome(InitializeRequest.type, { processId: null, rootUri: null, capabilities: {} })) ===
    ErrorCodes.InvalidRequest, 'a second initialize is not refused with InvalidRequest (-32600)');
});

await run('one session', async (s) => {
  await s.initialize();

  current = 'unknown method';
  check((await s.outcome('qv/noSuchRequest', {})) === ErrorCodes.MethodNotFound,
    'an unknown request is not refused with MethodNotFound (-32601)');
  check((await s.outcome('$/noSuchRequest', {})) === ErrorCodes.MethodNotFound,
    'an unknown $/ request is not refused with MethodNotFound (-32601)');
  // An unknown notification is no request: nothing comes back for it.
  let mark = s.seen.length;
  await s.conn.sendNotification('$/noSuchNotification', {});
  await s.conn.sendNotification('qv/noSuchNotification', {});
  check((await s.outcome('qv/noSuchRequest', {})) === ErrorCodes.MethodNotFound, 'the request after the notifications');
  const answered = s.seen.slice(mark).filter((m) => !('method' in m));
  check(answered.length === 1, `answers to notifications: ${show(answered)}`);

  // Frames the library would never write; after each the server goes on.
  const bad = [
    ['a body that is not JSON', frame('{"jsonrpc":"2.0","id":'), ErrorCodes.ParseError],
    ['a body of words', frame('hello, server'), ErrorCodes.ParseError],
    ['no Content-Length', 'Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n', ErrorCodes.ParseError],
    ['a Content-Length that is no number', 'Content-Length: twelve\r\n\r\n', ErrorCodes.ParseError],
    ['JSON that is no message', frame('"initialize"'), ErrorCodes.InvalidRequest],
    ['an id that is an object', frame('{"jsonrpc":"2.0","id":{"n":1},"method":"shutdown"}'), ErrorCodes.InvalidRequest],
  ];
  for (const [what, bytes, code] of bad) {
    current = `malformed: ${what}`;
    mark = s.seen.length;
    await s.raw(bytes);
    const reply = await s.waitFor((m) => m.id === null && 'error' in m, `no error response (${code})`, mark).catch((e) => {
      check(false, e.message);
      return null;
    });
    if (reply) check(reply.error?.code === code, `error ${show(reply.error)}, ${code} expected`);
    check((await s.outcome('qv/noSuchRequest', {})) === ErrorCodes.MethodNotFound, 'the next request is not answered');
  }

  current = 'diagnostics';
  const uri = uriOf('BROKEN.TEM');
  mark = s.seen.length;
  await s.conn.sendNotification(DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'qv', version: 1, text: broken },
  });
  const published = await s.waitFor(
    (m) => m.method === PublishDiagnosticsNotification.type.method && m.params?.uri === uri, 'no publishDiagnostics', mark);
  const diags = published.params.diagnostics ?? [];
  const found = diags.find((d) => d.source === 'QVflow' && d.range?.start?.line === 2 && d.severity === 1);
  check(found !== undefined && /Else/.test(found.message), `no error of source QVflow at line 2: ${show(diags)}`);

  // A cancellation right behind its request: the one answer is the
  // result or RequestCancelled, never both and never none.  Through the
  // library (its token sends $/cancelRequest), and as raw bytes in one
  // write, so that the cancellation is there before the request is read.
  current = 'cancellation';
  const params = { textDocument: { uri } };
  const asked = [];
  for (let i = 0; i < 20; i++) {
    const source = new CancellationTokenSource();
    const answer = s.conn.sendRequest(DocumentSymbolRequest.type, params, source.token);
    source.cancel();
    asked.push(within(answer, 'a cancelled request').then(() => null, (e) => e));
  }
  const wrong = new Map(); // fault -> how many times
  const tell = (what) => wrong.set(what, (wrong.get(what) ?? 0) + 1);
  for (const e of await Promise.all(asked))
    if (e && !(e instanceof ResponseError && e.code === LSPErrorCodes.RequestCancelled))
      tell(`an answer other than the result or RequestCancelled (-32800): ${e.code ?? ''} ${e.message}`);
  const rawIds = [];
  for (let i = 0; i < 20; i++) {
    const id = `cancel-${i}`;
    rawIds.push(id);
    const request = JSON.stringify({ jsonrpc: '2.0', id, method: DocumentSymbolRequest.type.method, params });
    const cancel = JSON.stringify({ jsonrpc: '2.0', method: '$/cancelRequest', params: { id } });
    await s.raw(frame(request) + frame(cancel));
  }
  // A cancellation of a request that is answered already, or never was:
  // nothing comes back.
  await s.raw(frame(JSON.stringify({ jsonrpc: '2.0', method: '$/cancelRequest', params: { id: 'never-asked' } })));
  await s.waitFor((m) => m.id === rawIds.at(-1), 'no answer to the last raw request');

  current = 'shutdown';
  const numericIds = s.seen.filter((m) => typeof m.id === 'number').map((m) => m.id);
  check((await s.request(ShutdownRequest.type)) === null, 'shutdown has a result other than null');
  check((await s.outcome(HoverRequest.type, { textDocument: { uri }, position: { line: 0, character: 0 } })) ===
    ErrorCodes.InvalidRequest, 'a request after shutdown is not refused with InvalidRequest (-32600)');
  await s.conn.sendNotification(ExitNotification.type);
  check((await s.exitStatus()) === 0, 'exit after shutdown: a status other than 0');
  await new Promise((done) => (s.child.stdout.readableEnded ? done() : s.child.stdout.on('end', done)));

  // Every answer is in now: each request has had exactly one.
  current = 'cancellation';
  const outcomes = { result: 0, cancelled: 0 };
  for (const id of [...rawIds, ...new Set(numericIds)]) {
    const all = responses(s, id);
    if (all.length !== 1) tell(`${all.length} answers to one request`);
    const r = all[0];
    if (typeof id !== 'string' || !r) continue;
    if (!r.error) outcomes.result++;
    else if (r.error.code === LSPErrorCodes.RequestCancelled) outcomes.cancelled++;
    else tell(`an answer other than the result or RequestCancelled (-32800): ${show(r.error)}`);
  }
  for (const [what, n] of wrong) check(false, `${what} (${n} time(s))`);
  check(!s.seen.some((m) => m.id === 'never-asked'), 'a cancellation of no request was answered');
  console.log(`cancellation right behind its request, as raw bytes: ${outcomes.cancelled} cancelled, ${outcomes.result} answered`);
});

await run('exit without shutdown', async (s) => {
  await s.initialize();
  await s.conn.sendNotification(ExitNotification.type);
  check((await s.exitStatus()) === 1, 'a status other than 1');
});

await run('standard input closed', async (s) => {
  await s.initialize();
  s.child.stdin.end();
  check((await s.exitStatus()) === 1, 'a status other than 1');
});

await run('standard input closed at once', async (s) => {
  s.child.stdin.end();
  check((await s.exitStatus()) === 1, 'a status other than 1');
});

rmSync(work, { recursive: true, force: true });
for (const f of failures) console.log(f);
if (failures.length) {
  console.log(`${failures.length} failure(s)`);
  process.exit(1);
}
console.log('protocol driver: all cases pass');
