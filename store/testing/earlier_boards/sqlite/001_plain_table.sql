-- A board of layout 1: the plain table `sort` (made by schema file 001)
-- and these rows. A real and a text in EXPER, a NULL ADDDATE
-- and a root without replies; the highest number given (5) was deleted,
-- so the next row is numbered 6.
INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO,
    ICQ) VALUES ('ann', 'a@x', '第一個問題', '請問<br>怎麼做', '999999', 0, 1, '2001-02-03 04:05:06', 'ASP',
    3, 'novice', 12345);

INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO,
    ICQ) VALUES ('ann', 'a@x', '回覆', '這樣', '999999-0', 1, 0, NULL, NULL, NULL, NULL, NULL);

INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO,
    ICQ) VALUES ('bob', 'b@x', 'two', 'm', '999998', 0, 0, '2001-02-04 00:00:00', 'PHP', 2.5, 'pro',
    NULL);

INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO,
    ICQ) VALUES ('cid', NULL, 'three', 'm', '999997', 0, 0, '2001-02-05 00:00:00', 'ASP', 'many',
    'novice', 0);

INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO,
    ICQ) VALUES ('dan', 'd@x', 'gone', 'm', '999996', 0, 0, '2001-02-06 00:00:00', 'ASP', 1,
    'novice', NULL);

DELETE FROM sort WHERE ID = 5;
