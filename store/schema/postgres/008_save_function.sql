-- Version 8, the save as one function on the server: `sort_save` makes a
-- save's checks and writes in one call, so the save holds the board's
-- writer lock for one statement instead of about ten sent one after
-- another. The caller (store/save_on_server.h) has already refused a
-- banned save and made the stored markup, the ICQ number and the likeness
-- hash; the function, in this order: the same entry posted again from the
-- same address (its row back, nothing stored), the rate limit (the oldest
-- save of the span back), a count at the largest whole number, an ICQ
-- that is no number, a parent that is not there, and for a new thread its
-- key (the smallest key of the board's own form, walked in the ORDER1
-- index's order one key a statement, so each is planned as a step into
-- the index even where the table's statistics are missing or old, never
-- as a sort of every key; the thread numbers used up: that key back). Only then
-- does it write: the origins grown old erased, the poster's raise, the
-- parent's count of replies, the row, its origin. So a refusal changes
-- nothing. Addressless saves (from_address null) skip the repeat, the rate
-- limit and the origins; a null limit_count is no rate limit.
--
-- outcome: 'saved', 'repeated', 'rate_limited', 'count_at_largest',
-- 'icq_not_a_number', 'no_such_parent' or 'keys_used_up'.

CREATE OR REPLACE FUNCTION sort_save(given_name text, given_mail text, given_topic text,
    given_message text, given_line text, given_pro text, given_icq bigint, given_icq_bad boolean,
    given_reply boolean, given_parent bigint, from_address text, saved_at bigint,
    given_likeness bigint, repeat_since bigint, limit_count bigint, limit_since bigint,
    erase_before bigint, OUT outcome text, OUT entry_id bigint, OUT entry_order1 text, OUT
    entry_order2 bigint, OUT entry_exper bigint, OUT oldest_save bigint) LANGUAGE plpgsql SET
    search_path FROM CURRENT AS $$
    DECLARE recent_saves bigint;
    parent_key text;
    parent_depth bigint;
    parent_replies bigint;
    digit_key text;
    next_key text;
    board_root text;
    root_zeros integer;
    root_number bigint;
    BEGIN IF from_address IS NOT NULL AND NOT given_icq_bad AND (NOT given_reply OR given_parent IS
        NOT NULL) THEN SELECT s.ID, coalesce(s.ORDER1, ''), coalesce(s.ORDER2, 0),
        coalesce(s.EXPER, 0) INTO entry_id, entry_order1, entry_order2, entry_exper FROM
        sort_origin o CROSS JOIN sort s WHERE o.ADDRESS = from_address AND o.LIKENESS =
        given_likeness AND o.POSTED >= repeat_since AND o.PARENT IS NOT DISTINCT FROM given_parent
        AND s.ID = o.ID AND s.NAME = given_name AND s.MAIL = given_mail AND s.TOPIC = given_topic
        AND s.MESSAGE = given_message ORDER BY o.POSTED DESC, s.ID DESC LIMIT 1;
    IF FOUND THEN outcome := 'repeated';
    RETURN;
    END IF;
    END IF;
    IF from_address IS NOT NULL AND limit_count IS NOT NULL THEN SELECT count(*), min(POSTED) INTO
        recent_saves, oldest_save FROM sort_origin WHERE ADDRESS = from_address AND POSTED >=
        limit_since;
    IF recent_saves >= limit_count THEN outcome := 'rate_limited';
    RETURN;
    END IF;
    END IF;
    IF EXISTS (SELECT 1 FROM (SELECT BASE FROM sort_poster_groups WHERE NAME = given_name AND MAIL =
        given_mail ORDER BY BASE DESC LIMIT 1) g WHERE g.BASE::numeric +
        coalesce(sort_raises(given_name, given_mail), 0) >= 9223372036854775807) THEN outcome :=
        'count_at_largest';
    RETURN;
    END IF;
    IF given_icq_bad THEN outcome := 'icq_not_a_number';
    RETURN;
    END IF;
    IF given_reply THEN SELECT ORDER1, ORDER2, ORDER3 INTO parent_key, parent_depth, parent_replies
        FROM sort_entries WHERE ID = given_parent;
    IF NOT FOUND THEN outcome := 'no_such_parent';
    RETURN;
    END IF;
    parent_replies := coalesce(parent_replies, 0);
    entry_order1 := coalesce(parent_key, '') || '-' || parent_replies;
    entry_order2 := coalesce(parent_depth, 0) + 1;
    ELSE digit_key := '/';
    LOOP SELECT ORDER1 INTO next_key FROM sort_entries WHERE ORDER1 > digit_key AND ORDER1 < ':'
        ORDER BY ORDER1 NULLS FIRST, ID LIMIT 1;
    EXIT WHEN NOT FOUND;
    digit_key := next_key;
    board_root := split_part(digit_key, '-', 1);
    EXIT WHEN board_root ~ '^0{0,26}[1-9][0-9]{5}$';
    board_root := NULL;
    END LOOP;
    entry_order2 := 0;
    IF board_root IS NULL THEN entry_order1 := '999999';
    ELSE root_zeros := length(board_root) - 6;
    root_number := substr(board_root, root_zeros + 1)::bigint;
    IF root_number > 100000 THEN entry_order1 := repeat('0', root_zeros) || (root_number - 1);
    ELSIF root_zeros + 7 > 32 THEN outcome := 'keys_used_up';
    entry_order1 := digit_key;
    RETURN;
    ELSE entry_order1 := repeat('0', root_zeros + 1) || '999999';
    END IF;
    END IF;
    END IF;
    IF from_address IS NOT NULL THEN DELETE FROM sort_origin WHERE POSTED < erase_before;
    END IF;
    UPDATE sort_entries SET EXPER = 0, RAISED = coalesce(sort_raises(NAME, MAIL), 0) WHERE NAME =
        given_name AND MAIL = given_mail AND EXPER IS NULL;
    INSERT INTO sort_posters AS p (NAME, MAIL, RAISES) VALUES (given_name, given_mail, 1) ON
        CONFLICT (NAME, MAIL) DO UPDATE SET RAISES = p.RAISES + 1;
    SELECT coalesce(EXPER, 0) INTO entry_exper FROM sort WHERE NAME = given_name AND MAIL =
        given_mail ORDER BY ORDER1 DESC NULLS LAST, ID DESC LIMIT 1;
    IF NOT FOUND THEN entry_exper := 1;
    END IF;
    IF given_reply THEN UPDATE sort_entries SET ORDER3 = parent_replies + 1 WHERE ID = given_parent;
    INSERT INTO sort_entries (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, LINE, EXPER, PRO, ICQ,
        RAISED) VALUES (given_name, given_mail, given_topic, given_message, entry_order1,
        entry_order2, given_line, entry_exper, given_pro, given_icq, (SELECT coalesce(max(RAISES),
        0) FROM sort_posters WHERE NAME = given_name AND MAIL = given_mail)) RETURNING ID INTO
        entry_id;
    ELSE INSERT INTO sort_entries (NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO, ICQ,
        RAISED) VALUES (given_name, given_mail, given_topic, given_message, entry_order1,
        given_line, entry_exper, given_pro, given_icq, (SELECT coalesce(max(RAISES), 0) FROM
        sort_posters WHERE NAME = given_name AND MAIL = given_mail)) RETURNING ID INTO entry_id;
    END IF;
    IF from_address IS NOT NULL THEN INSERT INTO sort_origin (ID, ADDRESS, POSTED, PARENT, LIKENESS)
        VALUES (entry_id, from_address, saved_at, given_parent, given_likeness);
    END IF;
    outcome := 'saved';
    END
$$;
