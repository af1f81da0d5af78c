// Every image that a board page names loads: the banner, the cards' frames, faces, levels,
// stars and buttons, the navigation images and the ranking panel's badges and bars.
'use strict';

const assert = require('node:assert/strict');
const {describe, test, before} = require('node:test');
const {UseBoard, NewPage} = require('./lib/fixture');
const {Seed, kPageCount} = require('./lib/three_page_board');
const texts = require('./lib/board_texts');

// Every image address the page names: img (and the cards' "image") sources, image buttons of
// forms, and background attributes of cells and tables. Absolute, without repeats.
async function NamedImages(page) {
  return page.evaluate(() => {
    const named = [
      ...Array.from(document.images, (img) => img.getAttribute('src')),
      ...Array.from(document.querySelectorAll('input[type=image]'), (i) => i.getAttribute('src')),
      ...Array.from(document.querySelectorAll('[background]'), (e) => e.getAttribute('background')),
    ];
    return [...new Set(named.map((name) => new URL(name, document.baseURI).href))].sort();
  });
}

// The img elements that the browser could not draw.
async function BrokenImages(page) {
  return page.evaluate(
      () => [...new Set(Array.from(document.images)
                            .filter((img) => !img.complete || img.naturalWidth === 0)
                            .map((img) => img.getAttribute('src')))]);
}

describe('the images of the board pages', {timeout: 120000}, () => {
  const board = UseBoard();
  before(() => Seed(board.server));

  test('load on every page, and every named image answers 200', async (t) => {
    const page = await NewPage(board, t);
    const named = new Set();
    for (let p = 1; p <= kPageCount; p++) {
      await page.goto(board.server.Url(texts.PageAddress(p)), {waitUntil: 'load'});
      assert.deepEqual(await BrokenImages(page), [], `broken images on page ${p}`);
      for (const url of await NamedImages(page)) named.add(url);
    }
    // The pages together name the banner's, the cards', the navigation's and the ranking's.
    const files = [...named].map((url) => new URL(url).pathname.slice(1));
    for (const file
             of ['title.png', 'b_1.gif', 'up_b.gif', 'response.gif', 'remail.gif', 'poststar.gif',
                 'icq.gif', 'smile.gif', 'next.gif', 'back.gif', 'dn_b.gif', 'rank.gif']) {
      assert.ok(files.includes(file), `no page names ${file}`);
    }
    assert.ok(files.some((file) => /^LEVEL\d+\.gif$/.test(file)), 'no card level image');
    assert.ok(files.some((file) => /^level\d+\.gif$/.test(file)), 'no ranking level image');
    const failures = [];
    for (const url of named) {
      const response = await fetch(url);
      await response.arrayBuffer();
      const type = response.headers.get('content-type') || '';
      if (response.status !== 200 || !type.startsWith('image/')) {
        failures.push(`${url}: ${response.status} ${type}`);
      }
    }
    assert.deepEqual(failures, []);
  });
});
