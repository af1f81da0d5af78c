-- A board of layout 2: the version row and the side tables beside the
-- plain table `sort` (made by schema files 001 and 002): the
-- rows of 001_plain_table.sql, counted by the version triggers as they go
-- in, and rows of each side table.
INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO,
    ICQ) VALUES ('ann', 'a@x', '第一個問題', '請問<br>怎麼做', '999999', 0, 1, '2001-02-03 04:05:06', 'ASP',
    3, 'novice', 12345);

INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO,
    ICQ) VALUES ('ann', 'a@x', '回覆', '這樣', '999999-0', 1, 0, NULL, NULL, NULL, NULL, NULL);

INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO,
    ICQ) VALUES ('bob', 'b@x', 'two', 'm', '999998', 0, 0, '2001-02-04 00:00:00', 'PHP',
    4611686018427387905, 'pro', NULL);

INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO,
    ICQ) VALUES ('cid', NULL, 'three', 'm', '999997', 0, 0, '2001-02-05 00:00:00', 'ASP', -7,
    'novice', 0);

INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO,
    ICQ) VALUES ('dan', 'd@x', 'gone', 'm', '999996', 0, 0, '2001-02-06 00:00:00', 'ASP', 1,
    'novice', NULL);

DELETE FROM sort WHERE ID = 5;

INSERT INTO sort_origin (ID, ADDRESS, POSTED, PARENT) VALUES (1, '192.0.2.1', 981173106, NULL), (2,
    '2001:db8::1', 981173200, 1), (3, '192.0.2.1', 981173300, NULL);

INSERT INTO sort_ban (KIND, VALUE, REASON, ADDED, EXPIRES) VALUES ('address', '198.51.100.0/24',
    'spam', 981173000, NULL), ('word', '廣告', '', 981173000, 1999999999);

INSERT INTO sort_hidden (ID, REASON, HIDDEN_AT) VALUES (3, 'off topic', 981173400);
