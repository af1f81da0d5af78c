// Talks to the board over plain HTTP from node, without a browser: posts entries the way the
// entry form does and reads entry numbers from the board. For seeding test boards quickly.
'use strict';

const assert = require('node:assert/strict');
const texts = require('./board_texts');

// Posts one entry to sortsave.asp. `fields` may set any form field; the rest take defaults.
// With windows "this" (the default) the save answers with a redirect to the first page.
async function PostEntry(server, fields) {
  const form = {
    Name: '測試者',
    windows: 'this',
    'E-Mail': 'tester@example.com',
    icq: '',
    pro: 'ASP',
    quest: '隨便聊聊',
    topic: '',
    message: '',
    replyid: '',
    ...fields,
  };
  const response = await fetch(server.Url('sortsave.asp'), {
    method: 'POST',
    headers: {'Content-Type': 'application/x-www-form-urlencoded'},
    body: new URLSearchParams(form).toString(),
    redirect: 'manual',
  });
  const body = await response.text();
  assert.equal(response.status, 302, `saving "${form.topic}" answered ${response.status}: ${body}`);
  const target = new URL(response.headers.get('location'), server.Url('sortsave.asp'));
  assert.equal(target.pathname + target.search, '/' + texts.kFirstPage);
}

// The entry number of the newest thread: the replyid of the first reply link on page 1.
async function NewestThreadId(server) {
  const response = await fetch(server.Url(texts.kFirstPage));
  const html = await response.text();
  assert.equal(response.status, 200, html);
  const match = /replyid=(\d+)/.exec(html);
  assert.ok(match, 'page 1 has no reply link');
  return match[1];
}

// Posts a new thread and returns its entry number.
async function PostThread(server, fields) {
  await PostEntry(server, {...fields, replyid: ''});
  return NewestThreadId(server);
}

module.exports = {
  PostEntry,
  PostThread,
  NewestThreadId
};
