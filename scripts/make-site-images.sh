#!/usr/bin/env bash
# Draws the board's images into site/ with ImageMagick and a Traditional Chinese font; re-runnable.
set -euo pipefail

SITE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/site"
SCALE=4        # shapes are drawn this many times larger, then reduced, for smooth edges
LAST_LEVEL=120 # level badges are made for 0 up to this level

# The board's colours.
BOARD='#336699'   # page body
CARD='#CAE2FF'    # card label and value cells
PALE='#ECF7FF'    # reply card message row
AQUA='#c1FFFF'    # notices and the ranking title
NAVY='#1c3f63'    # strips and outlines
NIGHT='#10263d'   # darkest edge
GOLD='#ffcc33'

check_tools() {
  local missing=()
  if ! command -v convert >/dev/null; then
    missing+=(imagemagick)
  elif ! convert -list format 2>/dev/null | grep -q '^ *PANGO'; then
    missing+=(libmagickcore-6.q16-6-extra)
  fi
  command -v fc-list >/dev/null || missing+=(fontconfig)
  if command -v fc-list >/dev/null; then
    [[ -n $(fc-list ':lang=zh-tw' family) ]] || missing+=(fonts-noto-cjk)
    fc-list 'DejaVu Sans:bold' file | grep -q 'DejaVuSansCondensed-Bold' ||
      missing+=(fonts-dejavu-extra)
  fi
  if ((${#missing[@]} > 0)); then
    echo "make-site-images: needs the Debian packages: ${missing[*]}" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# Prefers Noto Sans CJK TC; any other font that covers Traditional Chinese will do.
pick_cjk_family() {
  local families
  families=$(fc-list ':lang=zh-tw' family | tr ',' '\n' | sort -u)
  if grep -qx 'Noto Sans CJK TC' <<<"$families"; then
    echo 'Noto Sans CJK TC'
  else
    head -n 1 <<<"$families"
  fi
}

# render_text OUT FONT PIXELS COLOUR TEXT: one line of text on a clear ground, cut to its ink.
# ImageMagick's Pango reader now and then aborts as it starts up (about one call in a few
# thousand); such a call is simply made again, quietly the first two times.
render_text() {
  local args=(-background none pango:"<span font='$2 ${3}px' foreground='$4'>$5</span>"
    -trim +repage "$1")
  for _ in 1 2; do
    (convert "${args[@]}" || exit 1) 2>/dev/null && return
  done
  convert "${args[@]}"
}

# cjk_text OUT PIXELS COLOUR TEXT: bold Traditional Chinese text.
cjk_text() { render_text "$1" "$CJK Bold" "$2" "$3" "$4"; }

# draw_smooth OUT WIDTH HEIGHT ARGS...: runs the drawing ARGS on a clear canvas in 1x coordinates
# (each -draw starts with "$ZOOM") and reduces the result to WIDTH x HEIGHT.
ZOOM="scale $SCALE,$SCALE"
draw_smooth() {
  local out=$1 width=$2 height=$3
  shift 3
  convert -size $((width * SCALE))x$((height * SCALE)) xc:none "$@" \
    -filter Box -resize "${width}x${height}!" "$out"
}

# fill_shape OUT WIDTH HEIGHT GRADIENT DRAW: a shape (DRAW, in 1x coordinates) filled with a
# vertical gradient "top-bottom".
fill_shape() {
  local out=$1 width=$2 height=$3 gradient=$4 draw=$5
  convert -size $((width * SCALE))x$((height * SCALE)) gradient:"$gradient" \
    \( -size $((width * SCALE))x$((height * SCALE)) xc:black -fill white -stroke none \
    -draw "$ZOOM $draw" \) -alpha off -compose copy_opacity -composite \
    -filter Box -resize "${width}x${height}!" "$out"
}

# write_gif SOURCE GROUND COLOURS TARGET: a GIF that keeps the pixels more than half covered,
# their soft edges blended on GROUND (a colour or an image of the same size).
write_gif() {
  local src=$1 ground=$2 colours=$3 target=$4 backing
  if [[ -f $ground ]]; then
    backing=("$ground")
  else
    backing=(-size "$(identify -format '%wx%h' "$src")" "xc:$ground")
  fi
  convert "$src" \( "${backing[@]}" "$src" -compose over -composite \) \
    \( -clone 0 -alpha extract -threshold 50% \) -delete 0 \
    -alpha off -compose copy_opacity -composite \
    +dither -colors "$colours" -strip "$target"
}

# write_opaque_gif SOURCE COLOURS TARGET
write_opaque_gif() {
  convert "$1" -background "$BOARD" -alpha remove -alpha off +dither -colors "$2" -strip "$3"
}

# The banner: a deep blue field that settles into the page colour, the title and a subtitle.
make_title() {
  local w=596 h=113
  convert -size ${w}x${h} gradient:"#132f4c-$BOARD" "$TMP/banner-field.png"
  # Faint speech bubbles on the right, a soft light behind the emblem.
  draw_smooth "$TMP/banner-decor.png" $w $h \
    -fill 'rgba(255,255,255,0.05)' -stroke none \
    -draw "$ZOOM roundrectangle 452,10 560,62 14,14" \
    -draw "$ZOOM polygon 474,60 492,60 468,76" \
    -draw "$ZOOM roundrectangle 512,34 586,80 12,12" \
    -draw "$ZOOM polygon 566,78 552,78 572,90" \
    -fill 'rgba(193,255,255,0.10)' \
    -draw "$ZOOM circle 55,51 55,13" \
    -fill 'rgba(193,255,255,0.45)' \
    -draw "$ZOOM rectangle 104,84 380,84.7"
  cjk_text "$TMP/title-text.png" 40 white "ZENTAK <span foreground='$AQUA'>留言版</span>"
  cjk_text "$TMP/title-sub.png" 13 "$AQUA" "網頁程式設計 · 問與答"
  convert "$TMP/title-text.png" -background none -alpha set -channel RGB -fill "$NIGHT" \
    -colorize 100 +channel -channel A -evaluate multiply 0.8 +channel -blur 0x2 \
    "$TMP/title-shadow.png"
  convert "$TMP/banner-field.png" "$TMP/banner-decor.png" -compose over -composite \
    "$TMP/title-shadow.png" -geometry +106+28 -composite \
    "$TMP/title-text.png" -geometry +104+26 -composite \
    "$TMP/title-sub.png" -geometry +106+66 -composite \
    -alpha off +dither -colors 96 -strip -define png:exclude-chunks=date,time \
    "PNG8:$SITE_DIR/title.png"
}

# The part of the banner that an image placed on it covers: LEFT TOP are page coordinates, and the
# banner itself starts 8 pixels in, at the body's default margin.
banner_crop() {
  local out=$1 width=$2 height=$3 left=$4 top=$5
  convert "$SITE_DIR/title.png" -crop "${width}x${height}+$((left - 8))+$((top - 8))" +repage \
    -alpha off "$out"
}

# The emblem on the banner: a speech bubble holding the character for "words".
make_emblem() {
  local w=49 h=54
  fill_shape "$TMP/emblem-fill.png" $w $h "#ffffff-$CARD" \
    "roundrectangle 2,2 47,41 11,11 polygon 10,37 24,37 7,51"
  local outline="M 13,2 L 36,2 Q 47,2 47,13 L 47,30 Q 47,41 36,41 L 23,41 L 7,51 L 11,41"
  outline+=" Q 2,41 2,30 L 2,13 Q 2,2 13,2 Z"
  draw_smooth "$TMP/emblem-edge.png" $w $h -fill none -stroke "$NIGHT" -strokewidth 1.6 \
    -draw "$ZOOM path '$outline'"
  cjk_text "$TMP/emblem-char.png" 28 "$BOARD" "言"
  convert "$TMP/emblem-fill.png" "$TMP/emblem-edge.png" -compose over -composite \
    "$TMP/emblem-char.png" -gravity center -geometry +0-6 -composite "$TMP/emblem.png"
  banner_crop "$TMP/emblem-ground.png" $w $h 39 32
  write_gif "$TMP/emblem.png" "$TMP/emblem-ground.png" 48 "$SITE_DIR/p.gif"
}

# button OUT WIDTH HEIGHT GROUND TEXT: a light rounded button with dark text, on GROUND.
button() {
  local out=$1 w=$2 h=$3 ground=$4 text=$5
  fill_shape "$TMP/button-fill.png" "$w" "$h" "#ffffff-$CARD" \
    "roundrectangle 0.5,0.5 $((w - 1)).5,$((h - 1)).5 4,4"
  draw_smooth "$TMP/button-edge.png" "$w" "$h" -fill none -stroke "$NIGHT" -strokewidth 1 \
    -draw "$ZOOM roundrectangle 0.5,0.5 $((w - 1)).5,$((h - 1)).5 4,4"
  cjk_text "$TMP/button-text.png" 12 "$NAVY" "$text"
  convert "$TMP/button-fill.png" "$TMP/button-edge.png" -compose over -composite \
    "$TMP/button-text.png" -gravity center -composite "$TMP/button.png"
  write_gif "$TMP/button.png" "$ground" 32 "$out"
}

make_banner_buttons() {
  banner_crop "$TMP/b1-ground.png" 72 19 415 102
  button "$SITE_DIR/b_1.gif" 72 19 "$TMP/b1-ground.png" "發表新留言"
  banner_crop "$TMP/b2-ground.png" 72 19 520 102
  button "$SITE_DIR/b_2.gif" 72 19 "$TMP/b2-ground.png" "問題集"
}

# nav_button OUT TEXT ARROW: the back and next buttons, 60x20, with a triangle on ARROW's side.
nav_button() {
  local out=$1 text=$2 arrow=$3 w=60 h=20 triangle text_x
  fill_shape "$TMP/nav-fill.png" $w $h "#ffffff-$CARD" "roundrectangle 0.5,0.5 59.5,19.5 5,5"
  if [[ $arrow == left ]]; then
    triangle="polygon 5,10 11,5.5 11,14.5"
    text_x=15
  else
    triangle="polygon 55,10 49,5.5 49,14.5"
    text_x=8
  fi
  draw_smooth "$TMP/nav-edge.png" $w $h -fill none -stroke "$NIGHT" -strokewidth 1 \
    -draw "$ZOOM roundrectangle 0.5,0.5 59.5,19.5 5,5" \
    -fill "$BOARD" -stroke none -draw "$ZOOM $triangle"
  cjk_text "$TMP/nav-text.png" 12 "$NAVY" "$text"
  convert "$TMP/nav-fill.png" "$TMP/nav-edge.png" -compose over -composite \
    "$TMP/nav-text.png" -gravity west -geometry "+$text_x+0" -composite "$TMP/nav.png"
  write_gif "$TMP/nav.png" "$BOARD" 32 "$out"
}

make_navigation() {
  nav_button "$SITE_DIR/back.gif" "上一頁" left
  nav_button "$SITE_DIR/next.gif" "下一頁" right
}

# The card's frame: the header strip (tiles both ways without a seam), the thin left edge and
# the closing strip under a thread, rounded at its lower corners.
make_card_frame() {
  convert -size 400x1 "xc:#5b8cc0" \( -size 400x21 gradient:"#2a5886-$NAVY" \) \
    \( -size 400x18 "xc:$NAVY" \) -append +dither -colors 24 -strip "$SITE_DIR/up_b.gif"
  convert -size 1x16 "xc:$NAVY" -strip "$SITE_DIR/t_bg.gif"
  local w=430 h=16
  fill_shape "$TMP/strip-fill.png" $w $h "$NAVY-$NIGHT" \
    "path 'M 0,0 L 430,0 L 430,5 Q 430,10 425,10 L 5,10 Q 0,10 0,5 Z'"
  draw_smooth "$TMP/strip-line.png" $w $h -fill black -stroke none \
    -draw "$ZOOM rectangle 0,0 430,1" \
    -fill "$AQUA" -draw "$ZOOM circle 207,5.5 208.3,5.5" -draw "$ZOOM circle 215,5.5 216.3,5.5" \
    -draw "$ZOOM circle 223,5.5 224.3,5.5"
  convert "$TMP/strip-fill.png" "$TMP/strip-line.png" -compose over -composite "$TMP/strip.png"
  write_gif "$TMP/strip.png" "$BOARD" 24 "$SITE_DIR/dn_b.gif"
}

# The default face: a figure on a pale ground.
make_face() {
  convert -size 55x55 gradient:"$PALE-$CARD" "$TMP/face-ground.png"
  draw_smooth "$TMP/face-figure.png" 55 55 -fill "$BOARD" -stroke none \
    -draw "$ZOOM circle 27.5,21 27.5,10" \
    -draw "$ZOOM ellipse 27.5,56 21,20 0,360" \
    -fill 'rgba(255,255,255,0.25)' -draw "$ZOOM circle 24,17 24,13"
  convert "$TMP/face-ground.png" "$TMP/face-figure.png" -compose over -composite \
    "$TMP/face.png"
  write_opaque_gif "$TMP/face.png" 32 "$SITE_DIR/testface.gif"
}

# A five-pointed star of the given size, centred.
make_star() {
  local w=11 h=12 points="" i angle radius
  for i in $(seq 0 9); do
    angle=$(awk -v i="$i" 'BEGIN { printf "%.4f", (-90 + 36 * i) * atan2(0, -1) / 180 }')
    if ((i % 2 == 0)); then radius=5.4; else radius=2.3; fi
    points+=$(awk -v a="$angle" -v r="$radius" \
      'BEGIN { printf " %.3f,%.3f", 5.5 + r * cos(a), 6.6 + r * sin(a) }')
  done
  draw_smooth "$TMP/star.png" $w $h -fill '#ffb818' -stroke '#a05a00' -strokewidth 0.6 \
    -draw "$ZOOM polygon$points"
  write_gif "$TMP/star.png" "$CARD" 16 "$SITE_DIR/poststar.gif"
}

# A flower of seven petals, one of them red: the link to a poster's ICQ number.
make_icq() {
  local draws=() i angle x y
  for i in $(seq 0 6); do
    angle=$((i * 360 / 7))
    x=$(awk -v a="$angle" 'BEGIN { printf "%.3f", 9 + 4.4 * sin(a * atan2(0, -1) / 180) }')
    y=$(awk -v a="$angle" 'BEGIN { printf "%.3f", 8 - 4.4 * cos(a * atan2(0, -1) / 180) }')
    local colour='#3fae3a'
    ((i == 0)) && colour='#e23b2e'
    draws+=(-fill "$colour" -draw "$ZOOM translate $x,$y rotate $angle ellipse 0,0 2.3,3.4 0,360")
  done
  draw_smooth "$TMP/icq.png" 18 16 -stroke '#1d5a1a' -strokewidth 0.6 "${draws[@]}" \
    -fill '#ffd23a' -stroke '#8a6a00' -draw "$ZOOM circle 9,8 9,5.9"
  write_gif "$TMP/icq.png" "$CARD" 24 "$SITE_DIR/icq.gif"
}

# A smiling face: shown in place of an ICQ link.
make_smile() {
  draw_smooth "$TMP/smile.png" 18 16 -fill "$GOLD" -stroke '#a86400' -strokewidth 0.8 \
    -draw "$ZOOM circle 9,8 9,1.2" \
    -fill "$NIGHT" -stroke none -draw "$ZOOM ellipse 6.6,6.2 0.95,1.35 0,360" \
    -draw "$ZOOM ellipse 11.4,6.2 0.95,1.35 0,360" \
    -fill none -stroke "$NIGHT" -strokewidth 0.9 -draw "$ZOOM path 'M 5.2,9.2 Q 9,13.2 12.8,9.2'"
  write_gif "$TMP/smile.png" "$CARD" 24 "$SITE_DIR/smile.gif"
}

# side_button OUT GLYPH-DRAWS... CHARACTER: the tall buttons at a card's lower right, a white
# picture over one character on the board's blue.
side_button() {
  local out=$1 char=$2
  shift 2
  fill_shape "$TMP/side-fill.png" 21 31 "#4a82bb-$NAVY" "roundrectangle 0.5,0.5 20.5,30.5 4,4"
  draw_smooth "$TMP/side-edge.png" 21 31 -fill none -stroke "$NIGHT" -strokewidth 1 \
    -draw "$ZOOM roundrectangle 0.5,0.5 20.5,30.5 4,4" "$@"
  cjk_text "$TMP/side-char.png" 10 white "$char"
  convert "$TMP/side-fill.png" "$TMP/side-edge.png" -compose over -composite \
    "$TMP/side-char.png" -gravity south -geometry +0+3 -composite "$TMP/side.png"
  write_gif "$TMP/side.png" "$PALE" 32 "$out"
}

make_card_buttons() {
  # Reply: a speech bubble with two lines of writing in it.
  side_button "$SITE_DIR/response.gif" "回" \
    -fill white -stroke none -draw "$ZOOM roundrectangle 3,3.5 18,15 3,3" \
    -draw "$ZOOM polygon 6,14 10.5,14 5,18.5" \
    -fill none -stroke "$BOARD" -strokewidth 1 -draw "$ZOOM line 6,7.5 15,7.5" \
    -draw "$ZOOM line 6,11 12.5,11"
  # Send to a friend: an envelope.
  side_button "$SITE_DIR/remail.gif" "寄" \
    -fill white -stroke none -draw "$ZOOM rectangle 3,5 18,15" \
    -fill none -stroke "$BOARD" -strokewidth 1 -draw "$ZOOM polyline 3.5,5.5 10.5,11 17.5,5.5"
}

# The ranking bar: stretched sideways to the poster's count, so shaded only from top to bottom.
make_rank_bar() {
  convert -size 10x1 "xc:#fff1c2" \( -size 10x8 gradient:"$GOLD-#d98a00" \) \
    \( -size 10x1 "xc:#7a4c00" \) -append +dither -colors 16 -strip "$SITE_DIR/rank.gif"
}

# level_colour LEVEL: the badge colour, moving from green through blue, purple and red to gold
# as the level rises (quickly at first, where most posters are); level 0 is grey.
level_colour() {
  awk -v level="$1" -v last="$LAST_LEVEL" 'BEGIN {
    if (level == 0) { print "#7d8a97"; exit }
    n = split("0.14 0.29 0.40 0.50 0.62 0.74 0.87 1.00", at, " ")
    split("3a9d4a 1f9693 2f6fd0 6a4fc8 a83c9e c8323c dd6a1c c9950c", hex, " ")
    t = log(1 + level) / log(1 + last)
    for (i = 1; i < n && t > at[i + 1]; i++) {}
    if (t <= at[1]) { print "#" hex[1]; exit }
    if (i >= n) { print "#" hex[n]; exit }
    f = (t - at[i]) / (at[i + 1] - at[i])
    printf "#"
    for (c = 0; c < 3; c++) {
      a = index("0123456789abcdef", substr(hex[i], 2 * c + 1, 1)) * 16 - 17 + \
          index("0123456789abcdef", substr(hex[i], 2 * c + 2, 1))
      b = index("0123456789abcdef", substr(hex[i + 1], 2 * c + 1, 1)) * 16 - 17 + \
          index("0123456789abcdef", substr(hex[i + 1], 2 * c + 2, 1))
      printf "%02x", a + (b - a) * f + 0.5
    }
    print ""
  }'
}

# The experience badges: a shield with the level number, its colour stepping with the level and
# its rim turning silver from level 10 and gold from level 50.
make_levels() {
  local shield="path 'M 1.5,1.5 L 21.5,1.5 L 21.5,15 Q 21.5,23 11.5,27.8 Q 1.5,23 1.5,15 Z'"
  local inner="path 'M 3.3,3.3 L 19.7,3.3 L 19.7,14.8 Q 19.7,21.6 11.5,25.7 Q 3.3,21.6 3.3,14.8 Z'"
  local level colour rim size
  for ((level = 0; level <= LAST_LEVEL; level++)); do
    colour=$(level_colour "$level")
    if ((level >= 50)); then
      rim="$GOLD"
    elif ((level >= 10)); then
      rim='#dfe7ef'
    else
      rim="$colour"
    fi
    draw_smooth "$TMP/badge.png" 23 29 \
      -fill "$rim" -stroke "$NIGHT" -strokewidth 1.1 -draw "$ZOOM $shield" \
      -fill "$colour" -stroke none -draw "$ZOOM $inner" \
      -fill 'rgba(255,255,255,0.22)' \
      -draw "$ZOOM path 'M 3.3,3.3 L 19.7,3.3 L 19.7,9 Q 11.5,12 3.3,9 Z'"
    case ${#level} in
      1) size=15 ;;
      2) size=13 ;;
      *) size=12 ;;
    esac
    render_text "$TMP/badge-digits.png" 'DejaVu Sans Condensed Bold' $size white "$level"
    # Three digits are narrowed to stay inside the rim.
    if (($(identify -format '%w' "$TMP/badge-digits.png") > 17)); then
      convert "$TMP/badge-digits.png" \
        -resize "17x$(identify -format '%h' "$TMP/badge-digits.png")!" "$TMP/badge-digits.png"
    fi
    convert "$TMP/badge-digits.png" -alpha set -channel RGB -fill "$NIGHT" -colorize 100 \
      +channel "$TMP/badge-shade.png"
    convert "$TMP/badge.png" \
      "$TMP/badge-shade.png" -gravity center -geometry +1-1 -composite \
      "$TMP/badge-digits.png" -gravity center -geometry +0-2 -composite "$TMP/badge-full.png"
    write_gif "$TMP/badge-full.png" '#b4c4d4' 32 "$SITE_DIR/level$level.gif"
  done
}

# The browser's icon for the board: the emblem's speech bubble with "言" on a rounded square of
# the board's blue, at 16, 32 and 48 pixels in one favicon.ico.
make_favicon() {
  local s=48
  fill_shape "$TMP/icon-ground.png" $s $s "$BOARD-$NAVY" "roundrectangle 0.5,0.5 47.5,47.5 9,9"
  fill_shape "$TMP/icon-bubble.png" $s $s "#ffffff-$CARD" \
    "roundrectangle 5,6 43,36 9,9 polygon 11,32 22,32 8,44"
  cjk_text "$TMP/icon-char.png" 25 "$BOARD" "言"
  convert "$TMP/icon-ground.png" "$TMP/icon-bubble.png" -compose over -composite \
    "$TMP/icon-char.png" -gravity center -geometry +0-3 -composite "$TMP/icon.png"
  convert "$TMP/icon.png" -define icon:auto-resize=48,32,16 "$SITE_DIR/favicon.ico"
}

check_tools
CJK=$(pick_cjk_family)
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$SITE_DIR"

# Every image, or those named: make-site-images.sh favicon levels
all_steps=(title emblem banner_buttons navigation card_frame face star icq smile card_buttons
  rank_bar levels favicon)
steps=("${all_steps[@]}")
(($# > 0)) && steps=("$@")
for step in "${steps[@]}"; do
  if ! declare -F "make_$step" >/dev/null; then
    echo "make-site-images: no image \"$step\"; one of: ${all_steps[*]}" >&2
    exit 2
  fi
  "make_$step"
done
echo "make-site-images: wrote $(find "$SITE_DIR" -maxdepth 1 -type f | wc -l) files" \
  "into $SITE_DIR (font: $CJK)"
