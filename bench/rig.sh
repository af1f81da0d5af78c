# A rig of hosts at real distances, for bench/distance and its short test
# (tests/distance_rig_test). Sourced, not run. Each host is a network
# namespace on one bridge, which lives in a namespace of its own, so no
# traffic leaves the namespaces the rig made:
#   pri 10.77.0.11   PostgreSQL primary     sby 10.77.0.12  its synchronous standby
#   web1 10.77.0.21  vorel serve :8080      web2 10.77.0.22 vorel serve :8080
#   lb 10.77.0.30    nginx :80 over both    load 10.77.0.40 wrk, pgbench, psql, curl
# The links of the database hosts (pri, sby) can each go through a
# vde_switch hub and a wirefilter (the kernel has no netem), which delay
# their packets: rig_up's DELAY is wirefilter's -d (whole milliseconds:
# "1" delays both directions by 1 ms, so a web host's round trip to either
# database host costs 2 ms more and pri's to sby 4 ms; "LR1" delays only
# what the database host sends: 1 ms and 2 ms), "0" passes the hub without
# delay, and "" leaves the links on the bridge. rig_rtt measures what a
# round trip really costs. Partitions are nftables rules in a host.
# Every name starts with a prefix of this run's own; rig_down (called from
# the EXIT trap that rig_up sets, or by a watcher in a session of its own
# once the shell is gone without it) ends every process the rig started, by
# its id, removes the namespaces and the folder, also when the run fails.
#
# Needs root, ip, nft, vde_switch, wirefilter, PostgreSQL 15, nginx,
# curl and python3. rig_check says plainly when namespaces cannot be made.

rig_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rig_build=$(cd "${VOREL_BUILD:-$rig_root/build}" && pwd)
rig_pg_bin=${VOREL_PG_BIN:-/usr/lib/postgresql/15/bin}
rig_prefix=${RIG_PREFIX:-vr$$}
rig_dir=
rig_link_delay=
rig_hosts=(pri sby web1 web2 lb load)
rig_delayed=(pri sby)
declare -A rig_ip=([pri]=10.77.0.11 [sby]=10.77.0.12 [web1]=10.77.0.21 [web2]=10.77.0.22
                   [lb]=10.77.0.30 [load]=10.77.0.40)
rig_node_args=()

rig_log() { echo "rig: $*" >&2; }

# In host NAME's network namespace: rig_in NAME COMMAND... (nsenter, not
# `ip netns exec` or `ip -n`, which remount / and /sys: that fails in a chroot).
rig_in() { local host=$1; shift; nsenter --net="/run/netns/$rig_prefix-$host" -- "$@"; }
rig_netns_mounted=  # whether /run/netns was a mount point before the rig
# `ip` in the namespace of the bridge (not `ip -n`, which remounts as well).
rig_switch() { nsenter --net="/run/netns/$rig_prefix-net" -- ip "$@"; }

# Says why the rig can't run here, and fails, when it can't.
rig_check() {
  local missing=() tool
  for tool in ip nft vde_switch wirefilter nginx curl python3 "$rig_pg_bin/postgres"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if ((${#missing[@]})); then
    echo "rig: missing ${missing[*]} (scripts/setup installs them)" >&2
    return 1
  fi
  if [[ $(id -u) != 0 ]]; then
    echo "rig: network namespaces need root; this runs as $(id -un)" >&2
    return 1
  fi
  mountpoint -q /run/netns && rig_netns_mounted=1
  if ! ip netns add "$rig_prefix-probe" 2>/dev/null ||
      ! nsenter --net="/run/netns/$rig_prefix-probe" -- ip link set lo up 2>/dev/null; then
    echo "rig: this environment cannot make network namespaces (ip netns add or nsenter failed)" >&2
    ip netns del "$rig_prefix-probe" 2>/dev/null
    rig_unmount_netns
    return 1
  fi
  ip netns del "$rig_prefix-probe"
  if [[ ! -c /dev/net/tun ]]; then
    echo "rig: this environment has no /dev/net/tun, which vde_switch needs for its taps" >&2
    return 1
  fi
}

# `ip netns add` makes /run/netns a mount point; when the rig made it so
# and no namespace is left there, it is undone (a chroot's would stay).
rig_unmount_netns() {
  [[ -z $rig_netns_mounted ]] && mountpoint -q /run/netns && [[ -z $(ls -A /run/netns) ]] &&
    umount /run/netns 2>/dev/null
  return 0
}

rig_mac() { printf '02:76:72:00:00:%02x' "${rig_ip[$1]##*.}"; }

# Makes the hosts and their links: rig_up DELAY (see above).
rig_up() {
  rig_link_delay=$1
  rig_dir=$(mktemp -d "/tmp/vorel-rig-$rig_prefix-XXXXXX")
  chmod 755 "$rig_dir"
  trap rig_down EXIT
  # Should this shell end without its EXIT trap (killed, or its process
  # group signalled while it waits), a watcher of its own session still
  # takes the rig down once the shell is gone.
  setsid -f bash -c 'source "$1"; rig_prefix=$2 rig_dir=$3 rig_netns_mounted=$4
    while kill -0 "$5" 2>/dev/null; do sleep 1; done
    [[ -d $rig_dir ]] && rig_down' _ "$rig_root/bench/rig.sh" "$rig_prefix" "$rig_dir" \
    "$rig_netns_mounted" "$$" </dev/null >/dev/null 2>&1
  trap 'exit 130' INT TERM
  local net="$rig_prefix-net" host
  ip netns add "$net"
  rig_switch link set lo up
  rig_switch link add br0 type bridge
  rig_switch link set br0 up
  for host in "${rig_hosts[@]}"; do
    ip netns add "$rig_prefix-$host"
    rig_switch link add "$host" type veth peer name eth0 netns "$rig_prefix-$host"
    rig_in "$host" ip link set lo up
    rig_in "$host" ip link set eth0 address "$(rig_mac "$host")"
    rig_in "$host" ip addr add "${rig_ip[$host]}/24" dev eth0
    rig_in "$host" ip link set eth0 up
    rig_switch link set "$host" master br0
    rig_switch link set "$host" up
  done
  # Static neighbours: no ARP waits at a link's delay.
  local other
  for host in "${rig_hosts[@]}"; do
    for other in "${rig_hosts[@]}"; do
      [[ $host == "$other" ]] && continue
      rig_in "$host" ip neigh replace "${rig_ip[$other]}" lladdr "$(rig_mac "$other")" dev eth0 \
        nud permanent
    done
  done
  if [[ -n $rig_link_delay ]]; then
    for host in "${rig_delayed[@]}"; do rig_delay "$host"; done
  fi
}

# Moves host's link onto a bridge of its own with tap A; a hub on A and a
# wirefilter from the hub to tap B, which joins the main bridge (left to
# right is from the host).
rig_delay() {
  local host=$1 net="$rig_prefix-net"
  local sock="$rig_dir/vde-$host"
  rig_switch link add "br-$host" type bridge
  rig_switch link set "$host" nomaster
  rig_switch link set "$host" master "br-$host"
  nsenter --net="/run/netns/$net" -- vde_switch --daemon --hub --tap "ta-$host" --sock "$sock" \
    --pidfile "$rig_dir/vde-$host.pid" </dev/null >"$rig_dir/vde-$host.log" 2>&1
  rig_wait_link "ta-$host"
  rig_switch link set "ta-$host" master "br-$host"
  nsenter --net="/run/netns/$net" -- setsid -f sh -c "echo \$\$ >'$rig_dir/wirefilter-$host.pgid'; sleep infinity | \
    exec wirefilter -v '$sock:tap://tb-$host' -d $rig_link_delay" </dev/null >"$rig_dir/wirefilter-$host.log" 2>&1
  rig_wait_link "tb-$host"
  rig_switch link set "tb-$host" master br0
  local link
  for link in "br-$host" "ta-$host" "tb-$host"; do rig_switch link set "$link" up; done
}

rig_wait_link() {
  local i
  for i in $(seq 1 200); do
    rig_switch link show "$1" >/dev/null 2>&1 && return 0
    sleep 0.02
  done
  rig_log "the link $1 did not appear"
  cat "$rig_dir"/vde-*.log "$rig_dir"/wirefilter-*.log >&2 2>/dev/null || true
  return 1
}

# Ends every process in the rig's namespaces (all of them started by the
# rig), the wirefilters' process groups, then removes the namespaces.
rig_down() {
  local status=$?
  # Every step is tried whatever the one before did (a process may be gone
  # already): the caller's errexit stays outside.
  local -
  set +e
  trap - EXIT
  [[ -z $rig_dir ]] && return $status
  local ns pid file
  for file in "$rig_dir"/wirefilter-*.pgid; do
    [[ -f $file ]] && kill -- "-$(cat "$file")" 2>/dev/null
  done
  for ns in $(ip netns list | awk '{print $1}' | grep -x "$rig_prefix-[a-z0-9]*"); do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null; done
  done
  sleep 0.2
  for ns in $(ip netns list | awk '{print $1}' | grep -x "$rig_prefix-[a-z0-9]*"); do
    ip netns del "$ns" 2>/dev/null || rig_log "could not remove the namespace $ns"
  done
  rig_unmount_netns
  [[ ${RIG_KEEP:-} == 1 ]] && rig_log "kept $rig_dir" || rm -rf "$rig_dir"
  rig_dir=
  return $status
}

# The round trip from host A to host B (ms): the median of 50 UDP echoes,
# to an echo of B's own, started for the measure and ended after it.
rig_rtt() {
  rm -f "$rig_dir/echo.out"
  rig_in "$2" python3 -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], 7))
s.settimeout(5)  # ends by itself once nobody asks
print("ready", flush=True)
try:
    while True:
        data, peer = s.recvfrom(64)
        s.sendto(data, peer)
except socket.timeout:
    pass' "${rig_ip[$2]}" >"$rig_dir/echo.out" 2>&1 &
  local echo_pid=$! i
  for i in $(seq 1 200); do grep -q ready "$rig_dir/echo.out" 2>/dev/null && break; sleep 0.01; done
  rig_in "$1" python3 -c '
import socket, statistics, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(2)
times = []
for i in range(50):
    t = time.perf_counter()
    s.sendto(b"x", (sys.argv[1], 7))
    s.recvfrom(64)
    times.append((time.perf_counter() - t) * 1000)
    time.sleep(0.005)
print("%.2f" % statistics.median(times))' "${rig_ip[$2]}"
  kill "$echo_pid" 2>/dev/null; wait "$echo_pid" 2>/dev/null || true
}

rig_as_pg() { if [[ $(id -u) == 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi; }

rig_pg_options() {
  echo "-p 5432 -k $rig_dir/$1 -c listen_addresses=${rig_ip[$1]} -c fsync=on \
-c synchronous_commit=on -c max_connections=300 -c wal_level=replica"
}

# PostgreSQL on pri, its streaming standby on sby (synchronous), a database
# "vorel" with a superuser "vorel", trusted from the rig's network.
rig_databases() {
  local folder="$rig_dir/pri"
  mkdir -p "$folder" "$rig_dir/sby"
  chown postgres "$folder" "$rig_dir/sby" 2>/dev/null || true
  rig_as_pg "$rig_pg_bin/initdb" -A trust -U vorel -E UTF8 --locale=C.UTF-8 -D "$folder/data" >/dev/null
  printf 'host all all 10.77.0.0/24 trust\nhost replication all 10.77.0.0/24 trust\n' \
    >>"$folder/data/pg_hba.conf"
  rig_in pri runuser -u postgres -- "$rig_pg_bin/pg_ctl" start -w -D "$folder/data" \
    -l "$folder/server.log" -o "$(rig_pg_options pri)" >/dev/null
  rig_in load "$rig_pg_bin/psql" -X -q -h "${rig_ip[pri]}" -U vorel -d postgres -c "CREATE DATABASE vorel"
  rig_in sby runuser -u postgres -- "$rig_pg_bin/pg_basebackup" -h "${rig_ip[pri]}" -U vorel \
    -D "$rig_dir/sby/data" -R -X stream -c fast
  rig_start_standby
  rig_psql pri -c "ALTER SYSTEM SET synchronous_standby_names = '*'" -c "SELECT pg_reload_conf()" \
    >/dev/null
  rig_wait_sync
}

rig_start_standby() {
  rig_in sby runuser -u postgres -- "$rig_pg_bin/pg_ctl" start -w -D "$rig_dir/sby/data" \
    -l "$rig_dir/sby/server.log" -o "$(rig_pg_options sby)" >/dev/null
}

# Until pri waits for sby at each commit.
rig_wait_sync() {
  local i
  for i in $(seq 1 300); do
    [[ $(rig_psql pri -Atc "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'") \
        == 1 ]] && return 0
    sleep 0.05
  done
  rig_log "the standby did not become synchronous"
  return 1
}

# psql from the load host on the server at HOST: rig_psql HOST ARGS...
rig_psql() {
  local host=$1; shift
  rig_in load "$rig_pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "${rig_ip[$host]}" -U vorel -d vorel "$@"
}

rig_stop_primary_hard() {
  rig_in pri runuser -u postgres -- "$rig_pg_bin/pg_ctl" stop -m immediate -D "$rig_dir/pri/data" \
    >/dev/null
}
rig_promote_standby() {
  rig_in sby runuser -u postgres -- "$rig_pg_bin/pg_ctl" promote -w -D "$rig_dir/sby/data" >/dev/null
}

rig_connect_string() {
  echo "Provider=PostgreSQL; Data Source=host=${rig_ip[pri]},${rig_ip[sby]} port=5432,5432 \
dbname=vorel user=vorel target_session_attrs=read-write connect_timeout=2"
}

# vorel serve on a web host: rig_node HOST PORT EXTRA_ARGS...
rig_node() {
  local host=$1 port=$2; shift 2
  local folder="$rig_dir/$host-$port"
  mkdir -p "$folder"
  rig_in "$host" "$rig_build/vorel" --registry "$folder/registry.ini" serve \
    --address "${rig_ip[$host]}" --port "$port" --data "$folder/data" --site "$rig_root/site" \
    --save-limit 0 --connect-string "$(rig_connect_string)" "$@" >"$folder/server.log" 2>&1 &
  local i
  for i in $(seq 1 1000); do
    grep -q "listening on" "$folder/server.log" 2>/dev/null && return 0
    kill -0 $! 2>/dev/null || break
    sleep 0.01
  done
  rig_log "vorel serve on $host:$port did not start"
  cat "$folder/server.log" >&2
  return 1
}

# nginx on lb :80 over the nodes at port PORT of web1 and web2.
rig_balancer() {
  local port=$1 folder="$rig_dir/lb"
  mkdir -p "$folder"
  cat >"$folder/nginx.conf" <<CONF
user root;
worker_processes 2;
pid $folder/nginx.pid;
error_log $folder/error.log info;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $folder/client_body_temp;
  proxy_temp_path $folder/proxy_temp;
  fastcgi_temp_path $folder/fastcgi_temp;
  uwsgi_temp_path $folder/uwsgi_temp;
  scgi_temp_path $folder/scgi_temp;
  upstream board {
    server ${rig_ip[web1]}:$port;
    server ${rig_ip[web2]}:$port;
    keepalive 64;
  }
  server {
    listen ${rig_ip[lb]}:80;
    location / {
      proxy_pass http://board;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host \$host;
      proxy_next_upstream error timeout;
      proxy_connect_timeout 2s;
    }
  }
}
CONF
  rig_in lb nginx -p "$folder" -c "$folder/nginx.conf"
}

# Drops every packet between HOST and the database hosts (both ways).
rig_partition() {
  rig_in "$1" nft -f - <<NFT
table inet rig_partition {
  chain output { type filter hook output priority 0; ip daddr { ${rig_ip[pri]}, ${rig_ip[sby]} } drop; }
  chain input { type filter hook input priority 0; ip saddr { ${rig_ip[pri]}, ${rig_ip[sby]} } drop; }
}
NFT
}
rig_heal() { rig_in "$1" nft delete table inet rig_partition; }
