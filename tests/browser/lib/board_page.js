// Reads what a board page shows in the browser: its message cards in page order, its count
// line, navigation links and page-jump list; and opens a card's reply pop-up. Called by the
// test files with a Playwright page that shows a board page.
'use strict';

// Every card, starter or reply, in page order. A card is found by its "主題" label cell; its
// rows follow: topic and date, author and level, speciality and count, then the message.
async function ReadCards(page) {
  return page.evaluate(() => {
    const labels = Array.from(document.querySelectorAll('td'))
                       .filter((td) => td.textContent.trim() === '主題');
    return labels.map((label) => {
      const topicRow = label.closest('tr');
      const authorRow = topicRow.nextElementSibling;
      const countRow = authorRow.nextElementSibling;
      const messageRow = countRow.nextElementSibling;
      const labelled = (row, text) =>
          Array.from(row.cells).find((td) => td.textContent.trim() === text).nextElementSibling;
      const colourPlaces = [topicRow, authorRow, countRow]
                               .flatMap((row) => Array.from(row.cells))
                               .map((td) => td.getAttribute('bgcolor'))
                               .filter((colour) => colour !== null && colour !== '#000000');
      const messageCell =
          Array.from(messageRow.cells)
              .find((td) => /^#(FFFAE6|ECF7FF)$/i.test(td.getAttribute('bgcolor') || ''));
      const header = topicRow.previousElementSibling;
      return {
        kind: label.getAttribute('bgcolor') === '#CAE2FF' ? 'starter' : 'reply',
        line: header && header.textContent.includes('病例類別') ?
            header.textContent.trim().replace(/^病例類別：/, '') :
            null,
        topic: label.nextElementSibling.textContent,
        name: labelled(authorRow, '作者').textContent,
        pro: labelled(countRow, '專長').textContent,
        message: messageCell ? messageCell.innerText : null,
        messageTags: messageCell ?
            Array.from(messageCell.querySelectorAll('*')).map((e) => e.localName) :
            null,
        colourPlaces,
      };
    });
  });
}

// The line "共有…筆留言,分成…頁,目前在第…頁。" as the page shows it.
async function ReadCountLine(page) {
  return page.evaluate(() => {
    const font =
        Array.from(document.querySelectorAll('font')).find((f) => f.textContent.startsWith('共有'));
    return font ? font.textContent : null;
  });
}

// The next and back images that link somewhere, in page order, as "TARGET ALT" texts.
async function ReadNavigation(page) {
  return page.evaluate(() => {
    const links = (image) =>
        Array.from(document.querySelectorAll(`a > img[src="${image}"]`))
            .map((img) => `${img.parentElement.getAttribute('href')} ${img.alt}`);
    return {next: links('next.gif'), back: links('back.gif')};
  });
}

// The target of the continuation notice's link, or null when the page has no notice.
async function ReadContinuationTarget(page, notice) {
  return page.evaluate((text) => {
    const font = Array.from(document.querySelectorAll('font'))
                     .find((f) => f.firstChild && f.firstChild.nodeValue === text);
    if (!font) return null;
    const link = font.querySelector('a');
    return link ? link.getAttribute('href') : '';
  }, notice);
}

// The page-jump list's options as [text, value] pairs, the prompt first.
async function ReadJumpList(page) {
  return page.$$eval(
      'select[name=jump] option',
      (options) => options.map((o) => [o.textContent, o.getAttribute('value')]));
}

// Clicks the reply icon of the card at `index` and waits for the pop-up's form to load; fails
// at once when the link's script fails instead.
async function OpenReplyPopup(page, index) {
  const icon = page.locator('a[href*="openWindow(\'sortinput.asp"]').nth(index);
  let onError;
  const scriptFailed = new Promise((resolve, reject) => {
    onError = (error) => reject(new Error(`the reply link's script failed: ${error.message}`));
    page.once('pageerror', onError);
  });
  try {
    const [popup] =
        await Promise.all([Promise.race([page.waitForEvent('popup'), scriptFailed]), icon.click()]);
    await popup.waitForLoadState('load');
    return popup;
  } finally {
    page.off('pageerror', onError);
  }
}

module.exports = {
  ReadCards,
  ReadCountLine,
  ReadNavigation,
  ReadContinuationTarget,
  ReadJumpList,
  OpenReplyPopup,
};
