// A visitor starts a new topic from the banner's button, in the board's own window.
'use strict';

const assert = require('node:assert/strict');
const {describe, test} = require('node:test');
const {UseBoard, NewPage} = require('./lib/fixture');
const {PostEntry} = require('./lib/board_client');
const {ReadCards} = require('./lib/board_page');
const {ReadForm, FillForm, Submit} = require('./lib/entry_form');
const texts = require('./lib/board_texts');

describe('a new topic from the banner button', {timeout: 60000}, () => {
  const board = UseBoard();

  test('the form opens in the board window and the saved entry heads page 1', async (t) => {
    await PostEntry(board.server, {Name: '老會員', topic: '較早的話題', message: '早先的留言'});
    const page = await NewPage(board, t);
    await page.goto(board.server.Url('sort.asp'));

    await page.locator(`a[href="${texts.kNewTopicLink}"] img[src="b_1.gif"]`).click();
    await page.waitForURL(board.server.Url(texts.kNewTopicLink));
    assert.equal(page.context().pages().length, 1, 'the form opened in another window');

    // Every option of the speciality list is marked selected, so the browser takes the last.
    const form = await ReadForm(page);
    assert.deepEqual(form.values, {
      Name: '',
      windows: 'this',
      'E-Mail': '',
      icq: '',
      pro: 'DHTML',
      quest: '隨便聊聊',
      topic: '',
      message: '',
      replyid: '',
    });
    assert.equal(form.types.topic, 'text', 'a new topic is typed in');
    assert.equal(form.types.message, 'textarea');

    await FillForm(page, {
      Name: '陳大文',
      'E-Mail': 'tai@example.com',
      icq: '1234567',
      pro: 'SQL',
      quest: 'ASP',
      topic: '資料庫連線問題',
      message: '連線字串要怎麼寫？',
    });
    const [saved] = await Promise.all([
      page.waitForResponse((r) => r.url() === board.server.Url('sortsave.asp')),
      page.waitForURL(board.server.Url(texts.kFirstPage)),
      Submit(page),
    ]);
    assert.equal(saved.status(), 302);
    assert.equal(
        new URL(saved.headers().location, saved.url()).href, board.server.Url(texts.kFirstPage));

    const cards = await ReadCards(page);
    assert.equal(cards.length, 2);
    const [top, older] = cards;
    assert.deepEqual(
        {
          kind: top.kind,
          line: top.line,
          topic: top.topic,
          name: top.name,
          pro: top.pro,
          message: top.message.trim()
        },
        {
          kind: 'starter',
          line: 'ASP',
          topic: '資料庫連線問題',
          name: '陳大文',
          pro: 'SQL',
          message: '連線字串要怎麼寫？'
        });
    assert.equal(older.topic, '較早的話題');
    assert.deepEqual(page.scriptErrors, []);
  });
});
