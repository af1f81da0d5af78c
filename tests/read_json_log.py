#!/usr/bin/python3
"""Reads log files written with --access-log-format json as a log shipper
would: each line one JSON object (Python's json, strict), its time RFC 3339
with microseconds. Prints every object read, one JSON list on one line; on
the first line that is not so, says which and exits 1. Lines that begin
with SKIP (the command's own words before it serves) are left out.
Used by the logs' end-to-end test: read_json_log.py SKIP FILE..."""
import json
import re
import sys

TIME = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}[+-]\d\d:\d\d$")

skip = sys.argv[1]
read = []
for name in sys.argv[2:]:
    with open(name, "rb") as f:
        for number, raw in enumerate(f, 1):
            try:
                line = raw.decode("utf-8")
                if line.startswith(skip):
                    continue
                entry = json.loads(line)
                if not isinstance(entry, dict) or not TIME.match(entry["time"]):
                    raise ValueError("no object with its time")
            except (ValueError, KeyError) as e:
                print("%s line %d: %s: %r" % (name, number, e, raw))
                sys.exit(1)
            read.append(entry)
print(json.dumps(read))
