#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the installed manual pages with man in the C, C.UTF-8 and zh_CN.UTF-8 locales: no warning
# from groff, and every button named, by its English gloss in the English page (with its Chinese caption
# where the terminal can show it) and by its caption in the Chinese one; the Chinese page, at several
# widths, without a blank after full-width punctuation or between two Chinese characters.
# Usage: man_page_test.sh ENGLISH_PAGE CHINESE_PAGE   (exits 77 when man or the zh_CN locale is missing)
set -u
english=$1 chinese=$2
command -v man >/dev/null || { echo "skipped: man missing (apt-get install man-db)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A zh_CN.UTF-8 locale of the test's own where the system has none, as localedef needs no root for that.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
    command -v localedef >/dev/null || { echo "skipped: no zh_CN.UTF-8 locale and no localedef"; exit 77; }
    mkdir "$work/locale"
    localedef -i zh_CN -f UTF-8 "$work/locale/zh_CN.UTF-8" >/dev/null 2>&1 \
        || { echo "skipped: localedef could not make zh_CN.UTF-8 (install locales)"; exit 77; }
    export LOCPATH=$work/locale
fi

# Sets text to the page as a reader sees it, as one line: no line breaks, no hyphenation, runs of
# blanks as one.
render() {
    local locale=$1 page=$2 width=${3:-80}
    LC_ALL=$locale MANWIDTH=$width man --warnings -l "$page" >"$work/page" 2>"$work/warnings" \
        || fail "$locale: man exited with $? for $page"
    [ -s "$work/warnings" ] && fail "$locale: warnings for $page: $(head -3 "$work/warnings")"
    text=$(perl -CSD -0pe 's/[-\x{2010}]\n\s+//g; s/\s+/ /g' "$work/page")
}

buttons=("显示数字|show numbers" "确认输入|confirm input" "我认输了|I give up" "取消显示|cancel display")
for locale in C C.UTF-8 zh_CN.UTF-8; do
    render "$locale" "$english"
    for button in "${buttons[@]}"; do
        caption=${button%|*} gloss=${button#*|}
        # Outside the C locale the page quotes a gloss in typographic quotation marks.
        # shellcheck disable=SC1111
        case "$locale" in
        C) expected="\"$gloss\"" ;;
        *) expected="$caption (“$gloss”)" ;;
        esac
        [[ "$text" == *"$expected"* ]] || fail "$locale: the English page does not name $caption as '$expected'"
    done
done
for locale in C.UTF-8 zh_CN.UTF-8; do
    render "$locale" "$chinese"
    for button in "${buttons[@]}"; do
        [[ "$text" == *"${button%|*}"* ]] || fail "$locale: the Chinese page does not name ${button%|*}"
    done
done
# Where groff turns a line break of the source into a blank, Chinese reads "一次， 随后"; a blank between
# Latin words and Chinese is the page's own. Line by line, since the line ends are groff's breaks.
for width in 50 80 120; do
    render zh_CN.UTF-8 "$chinese" "$width"
    stray=$(perl -CSD -ne 'print "  $_" if /[\x{3000}-\x{303F}\x{FF01}-\x{FF65}\x{201D}\x{2019}] +\S|\p{Han} +\p{Han}/' "$work/page")
    [ -z "$stray" ] || fail "at $width columns the Chinese page has a stray blank in:"$'\n'"$stray"
done
[ $failed -eq 0 ] && echo "PASS: both pages name every button in C, C.UTF-8 and zh_CN.UTF-8, without warnings or stray blanks"
exit $failed
