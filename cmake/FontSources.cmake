# The program loads four font files by fixed names; each is filled from a free font of
# Debian's font packages ("name|source").
set(RAVO_FONT_SOURCES
  "Simplified_Chinese.ttf|/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
  "Tessalun-Regular.otf|/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
  "NotoSansThai-Regular.ttf|/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"
  "NotoSansCJKtc-Regular.otf|/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc")
