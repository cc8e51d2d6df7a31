# Debian packages the build, the app and the tests need; sourced by run.sh and test.sh.
TAVEMO_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libcpp-httplib-dev libpq-dev libboost1.81-dev
  libpango1.0-dev libcairo2-dev fonts-noto-cjk liblitehtml-dev libgumbo-dev libsdl2-dev libgif-dev libturbojpeg0-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev postgresql
  xvfb xauth wrk chromium chromium-driver python3-selenium
  openssl iproute2
)

# Installs whatever is missing; prints nothing when everything is there.
tavemo_install_packages() {
  local missing=()
  for p in "${TAVEMO_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures (once) and builds everything into build/.
tavemo_build() {
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  # Progress lines off: only compiler messages and failures are printed.
  cmake --build build -- --quiet
}
