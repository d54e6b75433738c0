#!/usr/bin/env python3
"""Writes skin/XML/CustomControlXML/ShootControl.xml (the shooting panel of the mouse page):
the four guns with their pictures, the 30 bullets, the selected bullet's corrections and pause,
and the file buttons."""
import os
import xml.etree.ElementTree as ET

# The mouse page gives the panel its settings area.
W, H = 839, 290
STYLE = (
    "QWidget#ShootControlItem { background: transparent; }"
    " QLabel, QCheckBox { color: #C8C8C8; font-size: 13px; }"
    " QLabel#shoot_title, QLabel#bullet_title, QLabel#bullet_edit_title"
    " { color: #E6E8EF; font-weight: bold; }"
    " QLabel#shoot_note { color: #F0B03C; font-size: 12px; }"
    " QLabel#bullet_select_index { color: #35E08A; font-size: 18px; font-weight: bold; }"
    " QLineEdit { background: #2A2B33; color: #E0E0E0; border: 1px solid #3B3F4D;"
    " border-radius: 3px; padding: 2px 6px; }"
    " QLineEdit:focus { border-color: #35E08A; }"
    " QPushButton { color: #E6E8EF; background: #2A2D38; border: 1px solid #3B3F4D;"
    " border-radius: 4px; }"
    " QPushButton:hover { border-color: #8B90A0; }"
    " QPushButton:checked { color: #0D0E12; background: #35E08A; border-color: #35E08A; }"
    " QPushButton#shootdate_save_btn { color: #0D0E12; background: #35E08A; border: none; }"
    " QPushButton#shootdate_save_btn:hover { background: #5CF0A4; }"
    " QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid #5A5F6E;"
    " border-radius: 4px; background: #20232C; }"
    " QCheckBox::indicator:checked { background: #35E08A; border-color: #35E08A; }"
    " QStackedWidget#shoot_image_display_switch { background: #15161B;"
    " border: 1px solid #2A2B33; border-radius: 4px; }")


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


def option(name, geo, text, group):
    return w("QPushButton", name, geo, text=text,
             props=[prop("checkable", "true", "bool"), prop("group", group, stdset=False),
                    prop("cursor", "PointingHandCursor", "cursorShape")])


def btn(name, geo, text, tip=None):
    props = [prop("cursor", "PointingHandCursor", "cursorShape")]
    if tip:
        props.append(prop("toolTip", tip))
    return w("QPushButton", name, geo, text=text, props=props)


def edit(name, geo, maximum):
    return w("QLineEdit", name, geo,
             props=[prop("text", "0"), prop("numberonly", "true", stdset=False),
                    prop("minvalue", "0", stdset=False),
                    prop("maxvalue", str(maximum), stdset=False)])


def label(name, geo, text):
    return w("QLabel", name, geo, text=text)


def panel():
    guns = [option("shoot_gun_op_%d" % n, (0, 28 + 34 * n, 200, 30), "%%[shoot_gun_%d]" % (n + 1),
                   "shoot_gun") for n in range(4)]
    pages = [w("ShootTrack", "shoot_gun_picture_%d" % n, (0, 0, 200, 118),
               props=[prop("userdata", str(n), stdset=False)]) for n in range(4)]
    left = w("QWidget", "shoot_gun_layout", (0, 0, 200, H),
             label("shoot_title", (0, 0, 200, 24), "%[shoot_title]"), *guns,
             w("QStackedWidget", "shoot_image_display_switch", (0, 168, 200, 118), *pages))
    bullets = [option("bullet_op_%d" % n, (34 * (n % 10), 28 + 36 * (n // 10), 30, 30),
                      str(n + 1), "bullet") for n in range(30)]
    middle = w("QWidget", "bullet_list_layout", (216, 0, 340, H),
               label("bullet_title", (0, 0, 340, 24), "%[shoot_bullets_title]"), *bullets,
               label("bullet_hint", (0, 140, 340, 60), "%[shoot_bullets_hint]"))
    middle[-1].append(prop("wordWrap", "true", "bool"))
    editor = w("QWidget", "bullet_edit_layout", (0, 28, 267, 150),
               btn("bullet_selected_prev", (0, 0, 40, 30), "‹", "%[shoot_prev_tip]"),
               label("bullet_select_index", (48, 0, 60, 30), "1"),
               btn("bullet_selected_next", (108, 0, 40, 30), "›", "%[shoot_next_tip]"),
               w("QCheckBox", "bullet_x_check", (0, 40, 150, 28),
                 text="%[mouse_move_to_right_text]"),
               edit("bullet_x_eidt", (160, 40, 70, 28), 255),
               w("QCheckBox", "bullet_y_check", (0, 76, 150, 28),
                 text="%[mouse_move_to_down_text]"),
               edit("bullet_y_eidt", (160, 76, 70, 28), 255),
               label("bullet_delay_label", (0, 112, 150, 28), "%[shoot_pause_label]"),
               edit("bullet_delay_eidt", (160, 112, 70, 28), 65535),
               label("bullet_delay_unit", (236, 112, 30, 28), "ms"))
    note = label("shoot_note", (0, 176, 267, 36), "")
    note.append(prop("wordWrap", "true", "bool"))
    right = w("QWidget", "bullet_side_layout", (572, 0, 267, H),
              label("bullet_edit_title", (0, 0, 267, 24), "%[shoot_bullet_title]"), editor, note,
              btn("shootdate_import_btn", (0, 214, 82, 30), "%[macro_btn_import]"),
              btn("shootdate_export_btn", (92, 214, 82, 30), "%[macro_btn_export]"),
              btn("shootdate_reset_btn", (184, 214, 83, 30), "%[shoot_reset]"),
              btn("shootdate_save_btn", (0, 254, 267, 32), "%[shoot_save]"))
    root = w("ShootControl", "ShootControlItem", (0, 0, W, H), left, middle, right,
             props=[prop("styleSheet", STYLE)])
    ui = ET.Element("ui", version="4.0")
    ET.SubElement(ui, "class").text = "ShootControl"
    ui.append(root)
    return ui


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "skin", "XML", "CustomControlXML", "ShootControl.xml")
    tree = ET.ElementTree(panel())
    ET.indent(tree, " ")
    with open(out, "wb") as f:
        f.write(b'<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write(b"<!-- The shooting panel of the mouse page. Generated by "
                b"scripts/gen_shoot_layout.py; edit the script. -->\n")
        tree.write(f, encoding="utf-8", xml_declaration=False)
        f.write(b"\n")


if __name__ == "__main__":
    main()
