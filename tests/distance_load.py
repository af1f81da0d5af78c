#!/usr/bin/env python3
"""Posters and viewers for the rig's failover (tests/distance_rig_test).

Run in the rig's load host: POSTERS threads save new entries through the
balancer, each noting the entries it was told are stored and when; one
viewer per node views the first page on that node directly, noting every
answer that is not 200. Runs until the file STOP exists, then writes a JSON
report to standard output."""
import json
import os
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

balancer, stop_file, posters = sys.argv[1], sys.argv[2], int(sys.argv[3])
nodes = sys.argv[4:]
lock = threading.Lock()
acknowledged = []  # [message, time]
refused = []       # [status, time]
views = {node: {"ok": 0, "other": []} for node in nodes}


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


opener = urllib.request.build_opener(NoRedirect)


def status_of(request):
    try:
        with opener.open(request, timeout=15) as reply:
            reply.read()
            return reply.status
    except urllib.error.HTTPError as e:
        return e.code
    except Exception as e:  # no answer at all
        return "no answer: %s" % e


def poster(number):
    k = 0
    while not os.path.exists(stop_file):
        k += 1
        message = "rig-%d-%d" % (number, k)
        body = urllib.parse.urlencode({
            "Name": "p%d" % number, "E-Mail": "p%d@x.tw" % number, "icq": "", "pro": "ASP",
            "quest": "SQL", "topic": "rig", "message": message, "replyid": "", "windows": "1"})
        status = status_of(urllib.request.Request(balancer + "/sortsave.asp", body.encode()))
        with lock:
            if status in (200, 302):
                acknowledged.append([message, time.time()])
            else:
                refused.append([str(status), time.time()])
        if status not in (200, 302):
            time.sleep(0.05)


def viewer(node):
    while not os.path.exists(stop_file):
        status = status_of(urllib.request.Request(node + "/sort.asp?nextrecord=30"))
        with lock:
            if status == 200:
                views[node]["ok"] += 1
            else:
                views[node]["other"].append([str(status), time.time()])
        time.sleep(0.01)


threads = [threading.Thread(target=poster, args=(i,)) for i in range(posters)]
threads += [threading.Thread(target=viewer, args=(node,)) for node in nodes]
for t in threads:
    t.start()
for t in threads:
    t.join()
json.dump({"acknowledged": acknowledged, "refused": refused, "views": views}, sys.stdout)
