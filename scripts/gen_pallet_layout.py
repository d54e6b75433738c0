#!/usr/bin/env python3
"""Writes skin/XML/Windows/PalletDialog.xml (the colour picker window): the colour field, the
preview with the red, green and blue fields, twenty preset swatches, twenty favourites and the
confirm and cancel buttons; and DefaultData/color_option_info.config, the palette file a user
starts with (the presets, preset 4 chosen, twenty empty white favourites)."""
import os

from jsoncpp_styled import styled
import xml.etree.ElementTree as ET

W, H = 800, 572
PRESETS = ["FFFF0000", "FFFF4000", "FFFF8000", "FFFFBF00", "FFFFFF00", "FFBFFF00", "FF80FF00",
           "FF00FF00", "FF00FF80", "FF00FFBF", "FF00FFFF", "FF00BFFF", "FF0080FF", "FF0000FF",
           "FF4000FF", "FF8000FF", "FFBF00FF", "FFFF00FF", "FFFF0080", "FFFFFFFF"]
TITLE_BUTTONS = ("menubtn", "minbtn", "maxbtn", "restorebtn", "closebtn")
STYLE = (
    "QWidget#pallet_root { background-color: #1B1D24; border: 1px solid #3B3F4D; }"
    " QWidget#pallet_title_bar { background-color: #0D0E12; border-bottom: 2px solid #35E08A; }"
    " QLabel { color: #C8CCD6; font-size: 13px; }"
    " QLabel#pallet_title { color: #E6E8EF; font-weight: bold; }"
    " QPushButton#closebtn, QPushButton#minbtn, QPushButton#maxbtn, QPushButton#restorebtn,"
    " QPushButton#menubtn { color: #C8CCD6; background: transparent; border: none;"
    " font-size: 16px; }"
    " QPushButton#closebtn:hover { color: #FF5C70; }"
    " QPushButton#okbtn { color: #0D0E12; background: #35E08A; border: none; border-radius: 4px;"
    " font-size: 14px; }"
    " QPushButton#okbtn:hover { background: #5CF0A4; }"
    " QPushButton#laterbtn { color: #E6E8EF; background: #2A2D38; border: 1px solid #3B3F4D;"
    " border-radius: 4px; font-size: 14px; }"
    " QPushButton#laterbtn:hover { border-color: #8B90A0; }"
    " QPushButton[ravo_group=\"pallet_preset\"], QPushButton[ravo_group=\"pallet_favourite\"]"
    " { border: 1px solid #3B3F4D; border-radius: 4px; }"
    " QPushButton[ravo_group=\"pallet_preset\"]:checked,"
    " QPushButton[ravo_group=\"pallet_favourite\"]:checked { border: 3px solid #E6E8EF; }"
    " QPushButton#color_show_btn { border: 1px solid #3B3F4D; border-radius: 6px; }"
    " QLineEdit { background: #2A2B33; color: #E0E0E0; border: 1px solid #3B3F4D;"
    " border-radius: 3px; padding: 2px 6px; font-size: 14px; }"
    " QLineEdit:focus { border-color: #35E08A; }"
    " QCheckBox { color: #C8CCD6; }")


def rect(x, y, w, h):
    p = ET.Element("property", name="geometry")
    r = ET.SubElement(p, "rect")
    for k, v in zip(("x", "y", "width", "height"), (x, y, w, h)):
        ET.SubElement(r, k).text = str(v)
    return p


def prop(name, val, kind="string", stdset=True):
    p = ET.Element("property", name=name)
    if not stdset:
        p.set("stdset", "0")
    ET.SubElement(p, kind).text = val
    return p


def w(cls, name, geo, *children, text=None, props=()):
    e = ET.Element("widget", {"class": cls, "name": name})
    e.append(rect(*geo))
    if text is not None:
        e.append(prop("text", text))
    for p in props:
        e.append(p)
    for c in children:
        e.append(c)
    return e


def btn(name, geo, text, tip=None, extra=()):
    props = [prop("cursor", "PointingHandCursor", "cursorShape")] + list(extra)
    if name in TITLE_BUTTONS:
        # Clicked only: a focus frame on the title bar's buttons reads as a pressed button.
        props.append(prop("focusPolicy", "Qt::NoFocus", "enum"))
    if tip:
        props.append(prop("toolTip", tip))
    return w("QPushButton", name, geo, text=text, props=props)


def swatch(name, geo, colour, group):
    return btn(name, geo, "", extra=[prop("checkable", "true", "bool"),
                                     prop("group", group, stdset=False),
                                     prop("bkcolor", "#" + colour, stdset=False)])


def field(name, geo):
    return w("QLineEdit", name, geo,
             props=[prop("text", "0"), prop("numberonly", "true", stdset=False),
                    prop("maxchar", "3", stdset=False)])


def label(name, geo, text):
    return w("QLabel", name, geo, text=text)


def window():
    title = w("QWidget", "pallet_title_bar", (0, 0, W, 40),
              label("pallet_title", (16, 0, 400, 40), "%[pallet_title]"),
              btn("menubtn", (620, 4, 32, 32), "≡", extra=[prop("visible", "false", stdset=False)]),
              btn("minbtn", (660, 4, 32, 32), "–", "%[pallet_min_tip]"),
              btn("maxbtn", (700, 4, 32, 32), "□", extra=[prop("visible", "false", stdset=False)]),
              btn("restorebtn", (700, 4, 32, 32), "❐",
                  extra=[prop("visible", "false", stdset=False)]),
              btn("closebtn", (752, 4, 32, 32), "✕", "%[msg_close_tip]"))
    side = w("QWidget", "pallet_side", (532, 60, 248, 300),
             label("color_show_label", (0, 0, 248, 24), "%[pallet_preview]"),
             btn("color_show_btn", (0, 28, 248, 96), ""),
             label("color_label_r", (0, 140, 90, 30), "%[pallet_red]"),
             field("color_edit_r", (100, 140, 148, 30)),
             label("color_label_g", (0, 180, 90, 30), "%[pallet_green]"),
             field("color_edit_g", (100, 180, 148, 30)),
             label("color_label_b", (0, 220, 90, 30), "%[pallet_blue]"),
             field("color_edit_b", (100, 220, 148, 30)),
             w("QWidget", "7color_layout", (0, 262, 248, 30),
               w("QCheckBox", "7color", (0, 0, 248, 30), text="%[pallet_seven_colour]")))
    presets = [swatch("color_option_%d" % i, (20 + 38 * i, 0, 32, 32), PRESETS[i], "pallet_preset")
               for i in range(20)]
    favourites = [swatch("collect_color_option_%d" % i, (20 + 38 * i, 0, 32, 32), "FFFFFFFF",
                         "pallet_favourite") for i in range(20)]
    root = w("QWidget", "pallet_root", (0, 0, W, H), title,
             w("ColorPalette", "Pallet", (20, 60, 492, 300)),
             side,
             label("pallet_presets_label", (20, 372, 500, 24), "%[pallet_presets]"),
             w("QWidget", "pallet_presets", (0, 400, W, 32), *presets),
             label("pallet_favourites_label", (20, 444, 500, 24), "%[pallet_favourites]"),
             w("QWidget", "pallet_favourites", (0, 472, W, 32), *favourites),
             btn("laterbtn", (484, 520, 140, 36), "%[msg_cancel]"),
             btn("okbtn", (640, 520, 140, 36), "%[msg_confirm]"),
             props=[prop("styleSheet", STYLE)])
    ui = ET.Element("ui", version="4.0")
    ET.SubElement(ui, "class").text = "ColorSelectWnd"
    ui.append(root)
    return ui


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "skin", "XML", "Windows", "PalletDialog.xml")
    tree = ET.ElementTree(window())
    ET.indent(tree, " ")
    with open(out, "wb") as f:
        f.write(b'<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write(b"<!-- The colour picker window. Generated by scripts/gen_pallet_layout.py; "
                b"edit the script. -->\n")
        tree.write(f, encoding="utf-8", xml_declaration=False)
        f.write(b"\n")
    palette = {"coloroptioninfo": {
        "palletDialogcoloroption": [{"color": c} for c in PRESETS],
        "palletDialogcoloroption_selectitem": 4,
        "palletDialogcollectcoloroption": [{"color": "FFFFFFFF", "UserData": ""}
                                           for _ in range(20)],
        "palletDialogcollectcoloroption_selectitem": 0}}
    with open(os.path.join(here, "..", "DefaultData", "color_option_info.config"), "w") as f:
        f.write(styled(palette))


if __name__ == "__main__":
    main()
