// A moderator works in the console: logs in, finds a new entry, hides and unhides it (the
// public board shows the placeholder, then the entry), bans an address and sees its save
// refused, purges an address's entries, reads the moderation log, and logs out, after which
// every console page leads to the login. Screenshots at desktop and phone width.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {describe, test} = require('node:test');
const {UseBoard, NewPage, SaveScreenshot} = require('./lib/fixture');
const {PostEntry} = require('./lib/board_client');

const kPassword = 'green-tea-and-rice-7';
const kHiddenCard = '（此留言已由版主隱藏）';
const kPhone = {width: 390, height: 844};
const kDesktop = {width: 1280, height: 900};

// The public board's first page as a visitor's browser would get it, in plain text.
async function BoardHtml(board) {
  const response = await fetch(board.server.Url('sort.asp'));
  return response.text();
}

async function LogIn(page, board, name, password) {
  await page.goto(board.server.ConsoleUrl('login'));
  await page.locator('input[name="name"]').fill(name);
  await page.locator('input[name="password"]').fill(password);
  await Promise.all([page.waitForURL(board.server.ConsoleUrl('posts')),
                     page.locator('form[action="/login"] button').click()]);
}

// The list's row of the entry whose topic is `topic`.
function RowOf(page, topic) {
  return page.locator('tbody tr', {hasText: topic});
}

describe('the moderators\' console', {timeout: 120000}, () => {
  const board = UseBoard({console: true});

  test('a moderator hides, unhides, bans, purges and logs out', async (t) => {
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vorel-console-')), 'password');
    fs.writeFileSync(file, kPassword + '\n');
    board.server.RunVorel(['moderator', 'add', '林版主', '--password-file', file]);
    fs.rmSync(path.dirname(file), {recursive: true, force: true});

    await PostEntry(board.server, {Name: '路人甲', topic: '便宜的手錶', message: '快來買'});
    await PostEntry(board.server, {Name: '老會員', topic: '資料庫問題', message: '請教大家'});

    const page = await NewPage(board, t);
    await page.setViewportSize(kDesktop);
    await LogIn(page, board, '林版主', kPassword);
    // The new entries are listed, newest first, with their address and a way to the board.
    await assert.doesNotReject(RowOf(page, '便宜的手錶').waitFor());
    assert.match(await RowOf(page, '便宜的手錶').innerText(), /127\.0\.0\.1/);
    assert.equal(await page.locator('tbody tr').count(), 2);
    await SaveScreenshot(page, 'console-posts-desktop');

    // Hide: the board's next view shows the placeholder in the entry's place.
    const spam = RowOf(page, '便宜的手錶');
    await spam.locator('input[name="reason"]').fill('廣告');
    await Promise.all([page.waitForURL(/\/posts/), spam.locator('form[action="/hide"] button').click()]);
    assert.match(await RowOf(page, '便宜的手錶').innerText(), /已隱藏/);
    let html = await BoardHtml(board);
    assert.ok(html.includes(kHiddenCard), 'the board shows no placeholder');
    assert.ok(!html.includes('快來買'), 'the hidden message is still on the board');

    // Unhide: the entry is back.
    await Promise.all([page.waitForURL(/\/posts/),
                       RowOf(page, '便宜的手錶').locator('form[action="/unhide"] button').click()]);
    html = await BoardHtml(board);
    assert.ok(html.includes('快來買') && !html.includes(kHiddenCard), 'the entry is not back');

    // Ban the address: a save from it is refused.
    await page.goto(board.server.ConsoleUrl('bans'));
    await page.locator('select[name="kind"]').selectOption('address');
    await page.locator('form[action="/ban-add"] input[name="value"]').fill('127.0.0.0/8');
    await page.locator('form[action="/ban-add"] input[name="days"]').fill('2');
    await page.locator('form[action="/ban-add"] input[name="reason"]').fill('洗版');
    await Promise.all([page.waitForURL(board.server.ConsoleUrl('bans')),
                       page.locator('form[action="/ban-add"] button').click()]);
    assert.match(await page.locator('tbody').innerText(), /address 127\.0\.0\.0\/8/);
    await SaveScreenshot(page, 'console-bans-desktop');
    const refused = await fetch(board.server.Url('sortsave.asp'), {
      method: 'POST',
      headers: {'Content-Type': 'application/x-www-form-urlencoded'},
      body: new URLSearchParams({Name: '路人甲', 'E-Mail': 'a@example.com', icq: '', pro: 'ASP',
                                 quest: '隨便聊聊', topic: '又來了', message: '再買', replyid: '',
                                 windows: 'this'}).toString(),
      redirect: 'manual',
    });
    assert.equal(refused.status, 403);
    await Promise.all([page.waitForURL(board.server.ConsoleUrl('bans')),
                       page.locator('form[action="/ban-remove"] button').click()]);
    assert.equal(await page.locator('form[action="/ban-remove"]').count(), 0);

    // Purge the address: a confirmation with the count, then every entry hidden.
    await page.goto(board.server.ConsoleUrl('posts'));
    const purge = page.locator('form[action="/purge"]');
    await purge.locator('input[name="address"]').fill('127.0.0.1');
    await purge.locator('input[name="since"]').fill('1h');
    await purge.locator('button').click();
    await assert.doesNotReject(page.locator('input[name="confirm"][value="2"]').waitFor({state: 'attached'}));
    assert.match(await page.locator('main').innerText(), /This hides 2 entries posted from 127\.0\.0\.1/);
    await SaveScreenshot(page, 'console-purge-desktop');
    await Promise.all([page.waitForURL(/\/posts\?address=/),
                       page.locator('form[action="/purge"] button').click()]);
    assert.equal(await page.locator('tbody tr', {hasText: '已隱藏'}).count(), 2);
    // (Each hidden card shows the placeholder as its topic and as its message.)
    assert.equal((await BoardHtml(board)).split(kHiddenCard).length - 1, 4);

    // The log holds each action once, newest first.
    await page.goto(board.server.ConsoleUrl('log'));
    const actions = await page.locator('tbody tr td:nth-child(3)').allInnerTexts();
    assert.deepEqual(actions,
                     ['purge', 'ban remove', 'ban add', 'unhide', 'hide', 'moderator add']);
    const who = await page.locator('tbody tr td:nth-child(2)').allInnerTexts();
    assert.equal(who[0], '林版主');
    assert.match(who[who.length - 1], /^shell:/);

    // At phone width: each page fits without scrolling sideways.
    await page.setViewportSize(kPhone);
    for (const name of ['posts', 'bans', 'log', 'check', 'status']) {
      await page.goto(board.server.ConsoleUrl(name));
      const width = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(width <= kPhone.width, `${name} is ${width} px wide at phone width`);
      await SaveScreenshot(page, `console-${name}-phone`);
    }
    assert.deepEqual(page.scriptErrors, []);

    // Log out: every console page leads to the login.
    await page.locator('form[action="/logout"] button').click();
    await page.waitForSelector('form[action="/login"]');
    for (const name of ['posts', 'bans', 'log', 'check', 'status', '']) {
      await page.goto(board.server.ConsoleUrl(name));
      assert.equal(page.url(), board.server.ConsoleUrl('login'), `${name} after logging out`);
    }
    await SaveScreenshot(page, 'console-login-phone');
  });
});
