// Finding an answer and going to it: the board's search box (served with
// --board-search-box on) takes a query, a hit links to its place on its thread's page, the
// browser lands on that entry's card, and a reply made from there stands under it.
'use strict';

const assert = require('node:assert/strict');
const {describe, test} = require('node:test');
const {UseBoard, NewPage} = require('./lib/fixture');
const {PostEntry} = require('./lib/board_client');
const {ReadCards, OpenReplyPopup} = require('./lib/board_page');
const {FillForm, Submit} = require('./lib/entry_form');
const texts = require('./lib/board_texts');

const kReloadLimitMs = 5000;

describe('the search', {timeout: 60000}, () => {
  const board = UseBoard({serveArgs: ['--board-search-box', 'on']});

  test('finds an entry from the board\'s box, lands on its card and takes a reply', async (t) => {
    // Entry 1 opens a thread with eleven replies (2..12); the third, entry 4, holds the word
    // looked for, far enough down that the thread page scrolls to it and with enough below
    // it to stand at the top. Entry 13 is a later thread.
    await PostEntry(board.server, {topic: '資料庫連線', message: '連不上 SQL Server'});
    for (let i = 2; i <= 12; ++i) {
      await PostEntry(board.server, {
        topic: '回覆：資料庫連線',
        message: i === 4 ? '把 Provider 改成 SQLOLEDB 就好' : `試過第 ${i} 種方法`,
        replyid: '1',
      });
    }
    await PostEntry(board.server, {topic: '別的問題', message: '與連線無關'});

    const page = await NewPage(board, t);
    await page.goto(board.server.Url(texts.kFirstPage));
    await page.fill('input[name=q]', 'ｓｑｌｏｌｅｄｂ');
    await Promise.all([page.waitForURL(/\/sortsearch\.asp\?q=/), page.press('input[name=q]', 'Enter')]);
    assert.deepEqual(
        await page.$$eval('mark', (marks) => marks.map((m) => m.textContent)), ['SQLOLEDB']);
    const hit = page.locator('a[href="sortthread.asp?id=4#e4"]');
    assert.equal(await hit.count(), 1);

    await Promise.all([page.waitForURL(/\/sortthread\.asp\?id=4#e4$/), hit.click()]);
    // The anchor stands right before the card and the card is at the top of the window.
    const landing = await page.evaluate(() => {
      const anchor = document.querySelector('a[name="e4"]');
      const card = anchor.nextElementSibling;
      return {
        scrolled: window.scrollY,
        cardTop: card.getBoundingClientRect().top,
        cardText: card.textContent,
      };
    });
    assert.ok(landing.scrolled > 0, 'the page scrolled to the card');
    assert.ok(Math.abs(landing.cardTop) < 2, `the card stands at ${landing.cardTop}px`);
    assert.match(landing.cardText, /SQLOLEDB/);
    const cards = await ReadCards(page);
    assert.deepEqual(cards.map((c) => c.kind), ['starter', ...Array(11).fill('reply')]);
    // The links back to the board stand above and below the thread.
    assert.equal(await page.locator('a[href="sort.asp?nextrecord=30"]').count(), 2);

    const popup = await OpenReplyPopup(page, 3);
    await FillForm(popup, {Name: '張工程師', 'E-Mail': 'chang@example.com', message: '謝謝，成功了'});
    const reloaded = page.waitForEvent('load', {timeout: kReloadLimitMs});
    await Promise.all([popup.waitForEvent('close', {timeout: kReloadLimitMs}), Submit(popup)]);
    await reloaded;
    assert.equal(page.url(), board.server.Url('sortthread.asp?id=4'));
    const after = await ReadCards(page);
    // The reply stands right under the entry it answers.
    assert.equal(after.length, 13);
    assert.equal(after[4].name, '張工程師');
    assert.equal(after[4].message.trim(), '謝謝，成功了');
    assert.deepEqual(page.scriptErrors, []);
  });
});
