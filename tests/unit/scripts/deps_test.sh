#!/usr/bin/env bash
# Runs scripts/deps.sh with stand-in dpkg-query, apt-get, sudo and id on PATH
# and checks the commands it would run: as root and not, with nothing missing
# and with packages missing, and without sudo.
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Only the stand-ins and the few real tools the script needs are on PATH, so
# a real sudo or apt-get can never run.
mkdir -p "$work/bin"
for tool in bash env sed dirname cat; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
# dpkg-query -W -f=... PACKAGE: installed unless named in STUB_MISSING.
for p in $STUB_MISSING; do [[ $p == "${!#}" ]] && exit 1; done
printf 'install ok installed'
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $* [DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}]" >>"$STUB_LOG"
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
echo "sudo $*" >>"$STUB_LOG"
exec env "$@"
STUB
cat >"$work/bin/id" <<'STUB'
#!/usr/bin/env bash
[[ $1 == -u ]] && echo "$STUB_UID"
STUB
chmod +x "$work/bin/"*

failures=0
# check <name> <uid> <missing> <with sudo: yes|no> <expected status> <expected log>
check() {
  local name=$1 uid=$2 missing=$3 with_sudo=$4 want_status=$5 want_log=$6 status=0
  local bin=$work/bin
  if [[ $with_sudo == no ]]; then
    bin=$work/nosudo
    rm -rf "$bin" && cp -a "$work/bin" "$bin" && rm "$bin/sudo"
  fi
  : >"$work/log"
  env -i PATH="$bin" STUB_LOG="$work/log" STUB_UID="$uid" STUB_MISSING="$missing" \
    "$bin/bash" "$top/scripts/deps.sh" >"$work/out" 2>&1 || status=$?
  local got
  got=$(cat "$work/log")
  if [[ $status != "$want_status" || $got != "$want_log" ]]; then
    echo "FAIL $name: status $status (wanted $want_status)"
    echo "--- ran:"; echo "$got"; echo "--- wanted:"; echo "$want_log"; echo "--- output:"; cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

nothing=''
check "root, nothing missing" 0 "" yes 0 "$nothing"
check "user, nothing missing" 1000 "" yes 0 "$nothing"
check "root, two missing" 0 "sox cmake" yes 0 "\
apt-get update -q [DEBIAN_FRONTEND=noninteractive]
apt-get install -y -q --no-install-recommends cmake sox [DEBIAN_FRONTEND=noninteractive]"
check "user, two missing" 1000 "sox cmake" yes 0 "\
sudo DEBIAN_FRONTEND=noninteractive apt-get update -q
apt-get update -q [DEBIAN_FRONTEND=noninteractive]
sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends cmake sox
apt-get install -y -q --no-install-recommends cmake sox [DEBIAN_FRONTEND=noninteractive]"
check "root without sudo, one missing" 0 "xvfb" no 0 "\
apt-get update -q [DEBIAN_FRONTEND=noninteractive]
apt-get install -y -q --no-install-recommends xvfb [DEBIAN_FRONTEND=noninteractive]"
check "user without sudo, one missing" 1000 "xvfb" no 1 "$nothing"
grep -q "need root or sudo to install: xvfb" "$work/out" || { echo "FAIL: no message naming the package"; failures=$((failures + 1)); }

# Whether a fresh Debian gets every listed package: apt plans the install on
# an empty package database (a simulation, nothing changes), so a name that
# does not exist or cannot be installed fails here, not on a new machine.
# Needs apt's package lists; without them it says so and checks nothing.
if command -v apt-get >/dev/null && compgen -G "/var/lib/apt/lists/*_Packages*" >/dev/null; then
  : >"$work/empty-status"
  mapfile -t listed < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$top/scripts/packages.txt")
  if apt-get -s -q -o Dir::State::status="$work/empty-status" install --no-install-recommends "${listed[@]}" \
    >"$work/plan" 2>&1; then
    echo "ok   a fresh system installs all ${#listed[@]} packages"
  else
    echo "FAIL a fresh system cannot install the listed packages:"
    grep -E '^(E:|  )' "$work/plan" | head -20
    failures=$((failures + 1))
  fi
else
  echo "skip a fresh system's install plan: no apt package lists here"
fi

((failures == 0))
