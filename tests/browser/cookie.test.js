// The entry form remembers the poster: after a save, the next form, for a new topic or for a
// reply, comes filled with the name, e-mail address and ICQ number from the cookie.
'use strict';

const assert = require('node:assert/strict');
const {describe, test} = require('node:test');
const {UseBoard, NewPage} = require('./lib/fixture');
const {OpenReplyPopup} = require('./lib/board_page');
const {ReadForm, FillForm, Submit} = require('./lib/entry_form');
const texts = require('./lib/board_texts');

const kPosters = [
  {label: 'plain', Name: '王小明', 'E-Mail': 'ming@example.com', icq: '12345678'},
  {
    label: 'quotes, ampersands and angle brackets',
    Name: '阿"明" & <小> \'乙\'',
    'E-Mail': 'a&b"c@example.com',
    icq: '7654321'
  },
];

describe('the entry form on the next visit', {timeout: 60000}, () => {
  const board = UseBoard();

  for (const {label, ...poster} of kPosters) {
    test(`is filled from the cookie: ${label}`, async (t) => {
      const page = await NewPage(board, t);
      await page.goto(board.server.Url(texts.kNewTopicLink));
      await FillForm(page, {...poster, topic: `記住我 (${label})`, message: '第一次留言'});
      await Promise.all([page.waitForURL(board.server.Url(texts.kFirstPage)), Submit(page)]);

      const [cookie] = (await page.context().cookies()).filter((c) => c.name === 'talven');
      assert.ok(cookie, 'the save set no cookie "talven"');
      assert.ok(cookie.expires > Date.now() / 1000, 'the cookie must outlive the browser session');

      const remembered = {Name: poster.Name, 'E-Mail': poster['E-Mail'], icq: poster.icq};
      const pick = ({values}) => ({Name: values.Name, 'E-Mail': values['E-Mail'], icq: values.icq});
      await page.goto(board.server.Url(texts.kNewTopicLink));
      assert.deepEqual(pick(await ReadForm(page)), remembered, 'new-topic form');

      await page.goto(board.server.Url(texts.kFirstPage));
      const popup = await OpenReplyPopup(page, 0);
      assert.deepEqual(pick(await ReadForm(popup)), remembered, 'reply form');
    });
  }
});
