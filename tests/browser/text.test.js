// What visitors type comes back as they typed it: Traditional Chinese text intact, markup in
// a message shown as text, and a topic with quotes, ampersands and blanks carried whole to the
// reply form through the card's reply link.
'use strict';

const assert = require('node:assert/strict');
const {describe, test} = require('node:test');
const {UseBoard, NewPage} = require('./lib/fixture');
const {ReadCards, OpenReplyPopup} = require('./lib/board_page');
const {ReadForm, FillForm, Submit} = require('./lib/entry_form');
const texts = require('./lib/board_texts');

// Posts a new topic through the entry form in the board's window; back on page 1.
async function PostThroughForm(page, board, fields) {
  await page.goto(board.server.Url(texts.kNewTopicLink));
  await FillForm(page, {Name: '測試者', 'E-Mail': 'tester@example.com', ...fields});
  await Promise.all([page.waitForURL(board.server.Url(texts.kFirstPage)), Submit(page)]);
}

const Lines = (text) => text.split('\n').map((line) => line.trim()).filter((line) => line);

describe('text typed into the entry form', {timeout: 60000}, () => {
  const board = UseBoard();

  test('Traditional Chinese shows intact on the board, on two lines as typed', async (t) => {
    const page = await NewPage(board, t);
    await PostThroughForm(page, board, {
      Name: '黃曉鐘',
      topic: '繁體中文：資料庫欄位亂碼？',
      message: '請問各位前輩，存入「留言版」的中文字變成問號。\n該怎麼設定編碼？謝謝！',
    });
    const [card] = await ReadCards(page);
    assert.deepEqual([card.name, card.topic, Lines(card.message)], [
      '黃曉鐘',
      '繁體中文：資料庫欄位亂碼？',
      ['請問各位前輩，存入「留言版」的中文字變成問號。', '該怎麼設定編碼？謝謝！'],
    ]);
  });

  test('markup in a message shows as text and never runs', async (t) => {
    const page = await NewPage(board, t);
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      dialog.dismiss();
    });
    const typed = [
      '要加粗請用 <b>粗體</b> 標籤', '<script>alert("xss")</script> 會執行嗎？',
      '<img src=x onerror=alert(1)> & &lt; 也一樣'
    ];
    await PostThroughForm(page, board, {topic: '<i>HTML</i> 標籤', message: typed.join('\n')});
    const [card] = await ReadCards(page);
    assert.equal(card.topic, '<i>HTML</i> 標籤');
    // A typed "&lt;" stays as typed, so the browser shows it as "<".
    assert.deepEqual(
        Lines(card.message), [typed[0], typed[1], '<img src=x onerror=alert(1)> & < 也一樣']);
    assert.deepEqual(card.messageTags, ['p', 'font', 'br', 'br']);
    assert.deepEqual(dialogs, []);
    assert.deepEqual(page.scriptErrors, []);
  });

  const kTopics = [
    {label: 'blanks', topic: '兩個  空格 的 話題'},
    {label: 'double quotes', topic: 'He said "hello"'},
    {label: 'single quote', topic: 'Tom\'s question'},
    {label: 'ampersands', topic: 'A & B &amp; C'},
    {label: 'percent, plus, hash and question mark', topic: '100% + #1 ?x=1'},
  ];
  for (const {label, topic} of kTopics) {
    test(`a topic reaches the reply form whole through the reply link: ${label}`, async (t) => {
      const page = await NewPage(board, t);
      await PostThroughForm(page, board, {topic, message: label});
      const [card] = await ReadCards(page);
      assert.equal(card.topic, topic);

      const popup = await OpenReplyPopup(page, 0);
      const form = await ReadForm(popup);
      assert.equal(form.values.topic, texts.kReplyTopicPrefix + topic);
      assert.match(form.values.replyid, /^\d+$/);
    });
  }
});
