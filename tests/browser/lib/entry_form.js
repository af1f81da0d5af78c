// The entry form (sortinput.asp) in the browser: reads its fields as the browser would post
// them, fills them as a visitor types, and submits with the form's own button.
'use strict';

const texts = require('./board_texts');

const kForm = 'form[action="sortsave.asp"]';

// { values: name -> value, types: name -> control type } for every named control.
async function ReadForm(page) {
  return page.$eval(kForm, (form) => {
    const values = {};
    const types = {};
    for (const element of form.elements) {
      if (!element.name) continue;
      values[element.name] = element.value;
      types[element.name] = element.type;
    }
    return {values, types};
  });
}

// Types into the visible fields named in `fields` (Name, E-Mail, icq, topic, message) and
// chooses the lists' options (pro, quest).
async function FillForm(page, fields) {
  for (const [name, value] of Object.entries(fields)) {
    const control = page.locator(`${kForm} [name="${name}"]`);
    if (name === 'pro' || name === 'quest') {
      await control.selectOption(value);
    } else {
      await control.fill(value);
    }
  }
}

// Clicks "加入留言". The caller waits for what the save answers.
async function Submit(page) {
  await page.locator(`${kForm} input[type=submit][value="${texts.kSubmitLabel}"]`).click();
}

module.exports = {
  ReadForm,
  FillForm,
  Submit
};
