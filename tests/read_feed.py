#!/usr/bin/python3
"""Reads an Atom document with Debian's feedparser and prints what a feed
reader sees of it, one JSON object per line: the feed first, then each
entry in order. Used by the feed's end-to-end test: read_feed.py FILE"""
import json
import sys

import feedparser

parsed = feedparser.parse(sys.argv[1])
if parsed.bozo:
    print("not well-formed: %s" % parsed.bozo_exception)
    sys.exit(1)
feed = parsed.feed
print(json.dumps({"title": feed.get("title"), "id": feed.get("id"),
                  "updated": feed.get("updated"), "version": parsed.version},
                 ensure_ascii=False))
for entry in parsed.entries:
    content = entry.get("content", [{}])[0]
    print(json.dumps({"id": entry.get("id"), "title": entry.get("title"),
                      "author": entry.get("author"), "updated": entry.get("updated"),
                      "content_type": content.get("type"), "content": content.get("value")},
                     ensure_ascii=False))
