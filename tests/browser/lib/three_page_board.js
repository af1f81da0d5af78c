// A board of seventy entries over three pages, posted over HTTP: five threads of 10, 17, 6, 27
// and 10 entries from the top, so the third thread runs from page 1 (entries 28 to 30) onto
// page 2 (31 to 33), and page 2 ends exactly with the end of the fourth thread.
// Seed() posts them; ExpectedPages() says which topics each page lists, in order.
'use strict';

const {PostEntry, PostThread} = require('./board_client');

const kThreadSizes = [10, 17, 6, 27, 10];  // from the top of page 1
const kPosters = [
  {Name: '阿德', 'E-Mail': 'de@example.com', icq: '10203040'},
  {Name: 'Betty', 'E-Mail': 'betty@example.com', icq: ''},
  {Name: '小馬', 'E-Mail': 'ma@example.com', icq: '556677'},
];

function StarterTopic(thread) {
  return `第${thread}串 話題`;
}
function ReplyTopic(thread, number) {
  return `第${thread}串 回應 ${number}`;
}

// Oldest thread first, so that the first thread of kThreadSizes ends up on top.
async function Seed(server) {
  let posted = 0;
  const poster = () => kPosters[posted++ % kPosters.length];
  for (let thread = kThreadSizes.length; thread >= 1; thread--) {
    const id = await PostThread(server, {
      ...poster(),
      topic: StarterTopic(thread),
      message: `第${thread}串的開頭`,
    });
    for (let number = 0; number < kThreadSizes[thread - 1] - 1; number++) {
      await PostEntry(server, {
        ...poster(),
        replyid: id,
        topic: ReplyTopic(thread, number),
        message: `回應第${thread}串`,
      });
    }
  }
}

// Thread order: a thread's starter, then its direct replies, whose numbers compare as text
// (0, 1, 10, 11, ..., 2, 20, ...). Cut into pages of thirty.
function ExpectedPages() {
  const order = [];
  kThreadSizes.forEach((size, index) => {
    const thread = index + 1;
    order.push(StarterTopic(thread));
    const numbers = Array.from({length: size - 1}, (_, n) => String(n)).sort();
    for (const number of numbers) order.push(ReplyTopic(thread, number));
  });
  const pages = [];
  for (let first = 0; first < order.length; first += 30) pages.push(order.slice(first, first + 30));
  return pages;
}

module.exports = {
  Seed,
  ExpectedPages,
  kEntryCount : 70,
  kPageCount : 3
};
