# install_missing PACKAGE...: installs the Debian packages of the list that
# are not installed yet (apt-get, through sudo when not root); does nothing
# when all are there. Sourced by run.sh and test.sh.

install_missing() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ "${#missing[@]}" -eq 0 ]; then
    return
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# install_sarif_validator: installs the SARIF Multitool (npm
# @microsoft/sarif-multitool), which the tests run on the SARIF reports, into
# .cache/sarif-multitool of the checkout; does nothing when it is there. It
# needs Node's npm (Debian: nodejs, npm). The native program of the package's
# Linux part may come without its execute bit, as its install script need
# not run: it is set here.
sarif_multitool_version=5.7.0
install_sarif_validator() {
  local dir=.cache/sarif-multitool
  local tool="$dir/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
  if [ ! -x "$tool" ] || ! grep -q "\"version\": \"$sarif_multitool_version\"" \
      "$dir/node_modules/@microsoft/sarif-multitool/package.json" 2>/dev/null; then
    if ! command -v npm >/dev/null; then
      install_missing nodejs npm
    fi
    echo "Installing the SARIF Multitool $sarif_multitool_version into $dir"
    mkdir -p "$dir"
    npm install --prefix "$dir" --no-save --no-audit --no-fund "@microsoft/sarif-multitool@$sarif_multitool_version"
  fi
  chmod u+x "$tool"
}
