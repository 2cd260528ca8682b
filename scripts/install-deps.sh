#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with. Safe to run again:
# it asks apt-get only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev
  libsoci-dev libboost-dev
  libcpp-httplib-dev nlohmann-json3-dev
  libcli11-dev libspdlog-dev libfmt-dev
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  libsodium-dev
  libxlsxwriter-dev libzip-dev libexpat1-dev python3-openpyxl
  xvfb xauth xdotool xclip qt6-translations-l10n
  libssl-dev openssl
  clang-16 libclang-rt-16-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core poppler-utils qt6-pdf-dev
  firebird3.0-server firebird-dev
  # The panel's browser test; it starts the browser only with --host-resolver-rules and the
  # offline flags (server/tests/browser/), so that nothing it does leaves the machine.
  chromium chromium-driver python3-selenium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# The Firebird server package asks for an administrator password on first install; the tests run
# private servers with passwords of their own, so a random answer keeps the install unattended.
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]]; then
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')" |
    "${sudo_cmd[@]}" debconf-set-selections
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
# The Debian package starts a cluster of its own on 5432; the tests bring up private ones.
