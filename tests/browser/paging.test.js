// Paging through a board of seventy entries: the next and back images, the page-jump list,
// and the notice where a thread runs on to the next page.
'use strict';

const assert = require('node:assert/strict');
const {describe, test, before} = require('node:test');
const {UseBoard, NewPage, SaveScreenshot} = require('./lib/fixture');
const {
  ReadCards,
  ReadCountLine,
  ReadNavigation,
  ReadJumpList,
  ReadContinuationTarget,
} = require('./lib/board_page');
const {Seed, ExpectedPages, kEntryCount, kPageCount} = require('./lib/three_page_board');
const texts = require('./lib/board_texts');

// What page p shows around its listing: the count line, the navigation images (each stands
// above and below the listing) and the page-jump list, which offers every other page.
function ExpectedFrame(p) {
  const image = (target) => `${texts.PageAddress(target)} 到第${target}頁`;
  const twice = (text) => [text, text];
  const others = Array.from({length: kPageCount}, (_, i) => i + 1).filter((other) => other !== p);
  return {
    countLine: texts.CountLine(kEntryCount, kPageCount, p),
    navigation: {
      next: p < kPageCount ? twice(image(p + 1)) : [],
      back: p > 1 ? twice(image(p - 1)) : [],
    },
    jumpList: [
      [texts.kJumpPrompt, ''],
      ...others.map((other) => [texts.JumpOption(other), texts.PageAddress(other)])
    ],
  };
}

async function AssertShowsPage(page, board, p) {
  await page.waitForURL(board.server.Url(texts.PageAddress(p)));
  assert.deepEqual(
      {
        countLine: await ReadCountLine(page),
        navigation: await ReadNavigation(page),
        jumpList: await ReadJumpList(page),
      },
      ExpectedFrame(p), `page ${p}`);
  const cards = await ReadCards(page);
  assert.deepEqual(cards.map((c) => c.topic), ExpectedPages()[p - 1], `page ${p} entries`);
  return cards;
}

describe('a board of three pages', {timeout: 120000}, () => {
  const board = UseBoard();
  before(() => Seed(board.server));

  test('the next and back images and the page-jump list move between pages', async (t) => {
    const page = await NewPage(board, t);
    const next = page.locator('a > img[src="next.gif"]').first();
    const back = page.locator('a > img[src="back.gif"]').first();
    const jump = page.locator('select[name=jump]');

    await page.goto(board.server.Url(texts.kFirstPage));
    await AssertShowsPage(page, board, 1);
    await SaveScreenshot(page, 'board-page-1');

    await next.click();
    const secondPage = await AssertShowsPage(page, board, 2);
    assert.equal(secondPage[0].kind, 'reply', 'page 2 begins inside the thread from page 1');
    await SaveScreenshot(page, 'board-page-2');

    await next.click();
    await AssertShowsPage(page, board, 3);
    await back.click();
    await AssertShowsPage(page, board, 2);
    await jump.selectOption({label: texts.JumpOption(1)});
    await AssertShowsPage(page, board, 1);
    await jump.selectOption({label: texts.JumpOption(3)});
    await AssertShowsPage(page, board, 3);
    assert.deepEqual(page.scriptErrors, []);
  });

  test('the continuation notice shows only where a thread runs on', async (t) => {
    const page = await NewPage(board, t);
    const expected = [texts.PageAddress(2), null, null];
    for (let p = 1; p <= kPageCount; p++) {
      await page.goto(board.server.Url(texts.PageAddress(p)));
      assert.equal(
          await ReadContinuationTarget(page, texts.kContinuationNotice), expected[p - 1],
          `page ${p}`);
    }
  });
});
