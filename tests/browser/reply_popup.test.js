// Replies through the pop-up window: the board's reply icon opens the entry form in a small
// window, the save closes it, and the board reloads at the page it showed. Closing the pop-up
// by hand reloads the board as well.
'use strict';

const assert = require('node:assert/strict');
const {describe, test} = require('node:test');
const {UseBoard, NewPage} = require('./lib/fixture');
const {PostEntry, PostThread} = require('./lib/board_client');
const {ReadCards, ReadCountLine, OpenReplyPopup} = require('./lib/board_page');
const {ReadForm, FillForm, Submit} = require('./lib/entry_form');
const texts = require('./lib/board_texts');

// The board polls the pop-up once a second; a reload comes within about two seconds, and
// a slow machine is given more.
const kReloadLimitMs = 5000;

// Marks the current document, so that a reload can be told from a page that stayed.
async function MarkDocument(page) {
  await page.evaluate(() => {
    window.boardTestMark = true;
  });
}

async function WaitForReload(page) {
  await page.waitForEvent('load', {timeout: kReloadLimitMs});
  assert.equal(
      await page.evaluate(() => window.boardTestMark), undefined, 'the board did not reload');
}

describe('a reply in the pop-up window', {timeout: 60000}, () => {
  const board = UseBoard();

  test('opens the form for that entry, closes itself and the reply stands under it', async (t) => {
    const parentId = await PostThread(board.server, {
      Name: '林小姐',
      topic: 'Session 變數消失',
      message: '換頁後就不見了',
    });
    await PostThread(board.server, {Name: '王先生', topic: '較新的話題', message: '新的'});
    const page = await NewPage(board, t);
    await page.goto(board.server.Url(texts.kFirstPage));
    const before = await ReadCards(page);
    assert.deepEqual(before.map((c) => c.topic), ['較新的話題', 'Session 變數消失']);

    const popup = await OpenReplyPopup(page, 1);
    // The script asks for a window of 533 by 548; headless Chromium gives the page exactly
    // that inner size (and the same outer size, having no window frame).
    assert.deepEqual(
        await popup.evaluate(() => [window.name, window.innerWidth, window.innerHeight]),
        [texts.kPopupName, texts.kPopupWidth, texts.kPopupHeight]);
    assert.match(popup.url(), /\/sortinput\.asp\?/);
    const form = await ReadForm(popup);
    assert.equal(form.values.replyid, parentId);
    assert.equal(form.types.replyid, 'hidden');
    assert.equal(form.values.topic, texts.kReplyTopicPrefix + 'Session 變數消失');
    assert.equal(form.types.topic, 'hidden', 'a reply shows no topic row');
    assert.equal(form.values.windows, '');

    await FillForm(popup, {
      Name: '張工程師',
      'E-Mail': 'chang@example.com',
      message: '要開啟 Cookie 才行',
    });
    await MarkDocument(page);
    const reloaded = WaitForReload(page);
    await Promise.all([popup.waitForEvent('close', {timeout: kReloadLimitMs}), Submit(popup)]);
    await reloaded;

    assert.equal(page.url(), board.server.Url(texts.kFirstPage));
    const after = await ReadCards(page);
    assert.deepEqual(after.map((c) => [c.kind, c.topic]), [
      ['starter', '較新的話題'],
      ['starter', 'Session 變數消失'],
      ['reply', texts.kReplyTopicPrefix + 'Session 變數消失'],
    ]);
    const reply = after[2];
    assert.equal(reply.name, '張工程師');
    assert.equal(reply.message.trim(), '要開啟 Cookie 才行');
    assert.deepEqual(reply.colourPlaces, Array(12).fill(texts.kDepthOneColour));
    assert.deepEqual(page.scriptErrors, []);
  });
});

describe('closing the pop-up by hand', {timeout: 60000}, () => {
  const board = UseBoard();

  test('reloads the board at the page it showed', async (t) => {
    for (let i = 1; i <= 32; i++) {
      await PostEntry(board.server, {topic: `話題 ${i}`, message: `第 ${i} 則`});
    }
    const page = await NewPage(board, t);
    await page.goto(board.server.Url(texts.PageAddress(2)));
    assert.equal(await ReadCountLine(page), texts.CountLine(32, 2, 2));

    const popup = await OpenReplyPopup(page, 0);
    await MarkDocument(page);
    const reloaded = WaitForReload(page);
    await popup.close();
    await reloaded;

    assert.equal(page.url(), board.server.Url(texts.PageAddress(2)));
    assert.deepEqual((await ReadCards(page)).map((c) => c.topic), ['話題 2', '話題 1']);
    assert.deepEqual(page.scriptErrors, []);
  });
});
