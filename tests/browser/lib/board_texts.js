// The board's own fixed texts that the browser tests look for, copied as the pages write them.
// Tests assemble expected page text from these pieces; nothing here comes from the server.
'use strict';

module.exports = {
  kFirstPage : 'sort.asp?nextrecord=30',
  kNewTopicLink : 'sortinput.asp?windows=this',
  kReplyTopicPrefix : '回應:',
  kSubmitLabel : '加入留言',
  kClosePage : '<html><body onload="javascript:window.close()">' +
                 '</body></html>',
  kPopupName : 'new_win',
  kPopupWidth : 533,
  kPopupHeight : 548,
  kStarterColour : '#CAE2FF',
  kDepthOneColour : '#ffd2a4',
  kContinuationNotice : '此留言話題未完,請看',
  kJumpPrompt : '選擇頁次',

              // "共有70筆留言,分成3頁,目前在第1頁。"
              CountLine(entries, pages, page) {
                return '共有' + entries + '筆留言,分成' + pages + '頁,目前在第' + page + '頁。';
              },
              // The page-jump list's option for page p: "第2頁".
              JumpOption(p) {
                return '第' + p + '頁';
              },
              // A board address for the page p.
              PageAddress(p) {
                return 'sort.asp?nextrecord=' + 30 * p;
              },
};
