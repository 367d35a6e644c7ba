# Shared by the scripts: the Debian packages Quorvel needs, installed when missing.
# Sourced, not run.

# The core, quorvel-cv and their tests (GoogleTest): all that a build with
# -DQUORVEL_DESKTOP=OFF needs. No Qt.
# gettext builds quorvel-cv's message catalogs (msgfmt).
QUORVEL_CORE_BUILD_PACKAGES=(cmake g++ make pkg-config gettext libjavascriptcoregtk-4.1-dev
                             libgtest-dev)
# The window adds Qt and QScintilla.
QUORVEL_BUILD_PACKAGES=("${QUORVEL_CORE_BUILD_PACKAGES[@]}" qt6-base-dev qt6-qpa-plugins
                        libqscintilla2-qt6-dev)
# The tests of a build without the window render quorvel-cv's manual pages and lint them
# with mandoc, and run quorvel-cv in Chinese: locales has the zh_CN locale's source (the
# tests make the locale themselves, with localedef) and glibc's own Chinese messages.
QUORVEL_CORE_TEST_PACKAGES=(man-db mandoc locales)
# The tests also open the calculator on a virtual X display, measure its Chinese
# captions, which need a CJK font, read the input box's context menu in Qt's Chinese, and
# check the desktop entry, the AppStream metainfo and the manual pages with the desktop's
# own validators (the pages with mandoc's linter too); drive the window through AT-SPI, as a
# screen reader does, on a D-Bus session of their own; run it natively in a Wayland session,
# in a headless weston; type into
# the input box through a real Chinese input method (fcitx5's pinyin and its Qt 6 plugin),
# with keys from xdotool; and make the Debian packages (dpkg-shlibdeps, which needs file) and
# have lintian check them.
QUORVEL_TEST_PACKAGES=(xvfb xfonts-base xauth x11-utils fonts-wqy-microhei
                       qt6-translations-l10n desktop-file-utils appstream man-db mandoc locales
                       dbus-daemon dbus-bin at-spi2-core python3-pyatspi
                       weston qt6-wayland dpkg-dev file lintian
                       fcitx5 fcitx5-pinyin fcitx5-frontend-qt6 xdotool)
# The fuzz targets (scripts/fuzz): clang with libFuzzer and the sanitizers' runtime.
QUORVEL_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Installs the given Debian packages that are not installed yet.
quorvel_install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Please install as root: apt-get install ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
}

# Configures and builds into $1 with any further CMake arguments.
quorvel_build() {
    local build_dir=$1
    shift
    cmake -S "$QUORVEL_ROOT" -B "$build_dir" "$@" >/dev/null
    cmake --build "$build_dir" -j"$(nproc)"
}
