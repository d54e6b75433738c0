#!/usr/bin/env python3
"""Writes skin/XML/CustomControlXML/LightControl.xml, the lighting panel of a device page.

The panel is two cards: on the left the effect, its brightness and speed (or, by mode, the
preset list, the custom colour groups or the music list in the speed's place) and direction;
on the right the colour: the colour cycle switch, a colour field, the red, green and blue
values and eight swatches, with a second page for the music lighting's two colours.

Run from the repository root:  python3 scripts/gen_light_control_layout.py
"""

import os
import xml.etree.ElementTree as ET

PANEL_W, PANEL_H = 839, 300
LEFT_W = 400
RIGHT_X = LEFT_W + 16
RIGHT_W = PANEL_W - RIGHT_X
ROW_H = 44
CARD = "#FF24262F"
LABEL_W = 96
FIELD_X = 112

SWATCHES = ["#FFFF0000", "#FFFF8000", "#FFFFFF00", "#FF00FF00", "#FF00FFFF", "#FF0000FF",
            "#FF8000FF", "#FFFFFFFF"]

STYLE = """
QWidget#light_left_card, QWidget#light_color_layout { border-radius: 10px; }
QLabel { color: #c8ccd6; font-size: 13px; background: transparent; }
QLabel:disabled { color: #4a4e5a; }
QLabel[hint="true"] { color: #8b90a0; font-size: 12px; }
QComboBox { color: #e6e8ef; background: #1a1c22; border: 1px solid #343845; border-radius: 6px; padding: 4px 10px; font-size: 13px; }
QComboBox:hover { border-color: #35e08a; }
QComboBox:disabled { color: #4a4e5a; border-color: #2a2d38; }
QComboBox::drop-down { border: none; width: 22px; }
QComboBox QAbstractItemView { color: #e6e8ef; background: #20232c; selection-background-color: #35e08a; selection-color: #101115; border: 1px solid #343845; outline: none; }
QSlider::groove:horizontal { height: 4px; background: #343845; border-radius: 2px; }
QSlider::sub-page:horizontal { background: #35e08a; border-radius: 2px; }
QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0; border-radius: 8px; background: #e6e8ef; }
QSlider::sub-page:horizontal:disabled { background: #3a3e4a; }
QSlider::handle:horizontal:disabled { background: #4a4e5a; }
QRadioButton, QCheckBox { color: #c8ccd6; font-size: 13px; spacing: 8px; background: transparent; }
QRadioButton:disabled, QCheckBox:disabled { color: #4a4e5a; }
QRadioButton::indicator, QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid #5a5f6e; background: #20232c; }
QRadioButton::indicator { border-radius: 9px; }
QCheckBox::indicator { border-radius: 4px; }
QRadioButton::indicator:checked, QCheckBox::indicator:checked { background: #35e08a; border-color: #35e08a; }
QRadioButton::indicator:disabled, QCheckBox::indicator:disabled { border-color: #343845; background: #1b1d24; }
QLineEdit { color: #e6e8ef; background: #1a1c22; border: 1px solid #343845; border-radius: 5px; padding: 2px 6px; font-size: 13px; }
QLineEdit:focus { border-color: #35e08a; }
QLineEdit:disabled { color: #4a4e5a; border-color: #2a2d38; }
QPushButton { color: #e6e8ef; background: #30333e; border: 1px solid #3b3f4d; border-radius: 6px; padding: 4px 10px; font-size: 13px; }
QPushButton:hover { border-color: #35e08a; }
QPushButton:disabled { color: #4a4e5a; }
QPushButton[swatch="true"] { border: 2px solid #101115; border-radius: 6px; padding: 0px; }
QPushButton[swatch="true"]:hover { border: 2px solid #ffffff; }
QPushButton#deng_colordp_btn, QPushButton#deng_audiocolordp_btn { border: 2px solid #343845; border-radius: 6px; }
QPushButton#deng_same_mode { color: #35e08a; border-color: #35e08a; }
"""


def rect(x, y, w, h):
    p = ET.Element("property", name="geometry")
    r = ET.SubElement(p, "rect")
    for tag, v in (("x", x), ("y", y), ("width", w), ("height", h)):
        ET.SubElement(r, tag).text = str(int(v))
    return p


def prop(name, value, stdset=True):
    p = ET.Element("property", name=name)
    if not stdset:
        p.set("stdset", "0")
    ET.SubElement(p, "string").text = value
    return p


def typed_prop(name, kind, value, stdset=True):
    p = ET.Element("property", name=name)
    if not stdset:
        p.set("stdset", "0")
    ET.SubElement(p, kind).text = value
    return p


def widget(cls, name, children):
    w = ET.Element("widget", {"class": cls, "name": name})
    w.extend(children)
    return w


def label(name, text, x, y, w, h=24, hint=False):
    children = [rect(x, y, w, h), prop("text", text)]
    if hint:
        children.append(typed_prop("hint", "bool", "true", stdset=False))
        children.append(typed_prop("wordWrap", "bool", "true"))
    return widget("QLabel", name, children)


def hidden():
    return typed_prop("visible", "bool", "false")


def combo(name, x, y, w, items=()):
    w_ = widget("QComboBox", name, [rect(x, y, w, 32)])
    for text in items:
        item = ET.SubElement(w_, "item")
        item.append(prop("text", text))
    return w_


def slider(name, x, y, w, maximum):
    return widget("QSlider", name, [rect(x, y, w, 24),
                                    typed_prop("orientation", "enum", "Qt::Horizontal"),
                                    typed_prop("maximum", "number", str(maximum)),
                                    typed_prop("pageStep", "number", "1")])


def row(name, y, children, visible=True, h=ROW_H):
    c = [rect(0, y, LEFT_W, h)] + children
    if not visible:
        c.append(hidden())
    return widget("QWidget", name, c)


def swatches(container, prefix, x, y):
    children = [rect(x, y, 8 * 44, 34)]
    for i, colour in enumerate(SWATCHES):
        children.append(widget("QPushButton", "%s%d" % (prefix, i),
                               [rect(i * 44, 0, 36, 30), prop("text", ""),
                                prop("bkcolor", colour, stdset=False),
                                typed_prop("swatch", "bool", "true", stdset=False),
                                typed_prop("cursor", "cursorShape", "PointingHandCursor")]))
    return widget("QWidget", container, children)


def rgb_fields(container, prefix, button, x, y, extra=()):
    children = [rect(x, y, 124, 196)]
    for i, c in enumerate("RGB"):
        children.append(label("%s_%s_label" % (container, c), c, 0, 4 + 40 * i, 18))
        children.append(widget("QLineEdit", "%s%s" % (prefix, c),
                               [rect(22, 40 * i, 96, 30), typed_prop("maxLength", "number", "4")]))
    children.append(widget("QPushButton", button, [rect(0, 124, 118, 30), prop("text", "")]))
    children.extend(extra)
    return widget("QWidget", container, children)


def left_card():
    speed_y = 8 + 2 * ROW_H
    return widget("QWidget", "light_left_card", [
        rect(0, 0, LEFT_W, PANEL_H),
        prop("bkcolor", CARD, stdset=False),
        row("lighteffect_layout", 8, [
            label("light_effect_title", "%[light_effect_text]", 16, 10, LABEL_W),
            combo("light_combo_modeSelect", FIELD_X, 6, LEFT_W - FIELD_X - 16)]),
        row("deng_light_layout", 8 + ROW_H, [
            label("light_brightness_title", "%[light_brightness_text]", 16, 10, LABEL_W),
            slider("deng_light_slider", FIELD_X, 10, LEFT_W - FIELD_X - 24, 4)]),
        row("deng_speed_layout", speed_y, [
            label("light_speed_title", "%[light_speed_text]", 16, 10, LABEL_W),
            slider("deng_speed_slider", FIELD_X, 10, LEFT_W - FIELD_X - 24, 4)]),
        row("light_combo_ZZCCmodeSelectLayout", speed_y, [
            label("light_submode_title", "%[light_submode_text]", 16, 10, LABEL_W),
            combo("light_combo_ZZCCmodeSelect", FIELD_X, 6, LEFT_W - FIELD_X - 16,
                  ["%[light_submode_0]", "%[light_submode_1]", "%[light_submode_2]",
                   "%[light_submode_3]"])], visible=False),
        row("light_combo_AudiomodeSelectLayout", speed_y, [
            label("light_music_title", "%[light_music_text]", 16, 10, LABEL_W),
            combo("light_combo_audiomodeSelect", FIELD_X, 6, LEFT_W - FIELD_X - 16,
                  ["%%[light_music_mode_%d]" % i for i in range(7)])], visible=False),
        row("deng_fx_layout", 8 + 3 * ROW_H, [
            label("light_direction_title", "%[light_direction_text]", 16, 10, LABEL_W),
            widget("QRadioButton", "deng_FXL_check",
                   [rect(FIELD_X, 10, 136, 24), prop("text", "%[light_set_right_to_left_text]")]),
            widget("QRadioButton", "deng_FXR_check",
                   [rect(FIELD_X + 140, 10, 136, 24),
                    prop("text", "%[light_set_left_to_right_text]")])]),
        row("lightcustom_layout", speed_y, [
            label("light_custom_title", "%[light_custom_text]", 16, 10, LABEL_W),
            combo("light_combo_custommodeSelect", FIELD_X, 6, 120,
                  ["%%[light_custom_group_%d]" % i for i in range(1, 5)]),
            widget("QPushButton", "custom_bright_color_btn",
                   [rect(FIELD_X + 128, 6, 68, 32), prop("text", "%[light_custom_fill_text]")]),
            widget("QPushButton", "custom_off_color_btn",
                   [rect(FIELD_X + 202, 6, 68, 32), prop("text", "%[light_custom_clear_text]")]),
            label("light_custom_hint", "%[light_custom_hint_text]", 16, 2 * ROW_H + 14,
                  LEFT_W - 32, 40, hint=True)], visible=False, h=3 * ROW_H + 10),
        widget("QPushButton", "deng_same_mode",
               [rect(16, PANEL_H - 50, LEFT_W - 32, 34), prop("text", "%[light_same_mode_text]"),
                hidden()]),
    ])


def colour_page():
    return widget("QWidget", "light_normal_colour_page", [
        widget("QCheckBox", "deng_7color_check",
               [rect(16, 12, 240, 24), prop("text", "%[light_multicolour_text]")]),
        widget("QWidget", "colorpallet_layout", [
            rect(16, 44, 260, 176),
            widget("ColorPalette", "deng_Color_Pallet", [rect(0, 0, 260, 176)])]),
        rgb_fields("deng_rgb_layout", "deng_edit_", "deng_colordp_btn", 292, 44),
        swatches("deng_color_layout", "color_option_", 16, 236),
    ])


def music_colour_page():
    return widget("QWidget", "light_music_colour_page", [
        widget("QRadioButton", "audio_BkColor_check",
               [rect(16, 12, 120, 24), prop("text", "%[light_music_background_text]")]),
        widget("QRadioButton", "audio_FgColor_check",
               [rect(140, 12, 120, 24), prop("text", "%[light_music_foreground_text]")]),
        widget("QCheckBox", "deng_7audiocolor_check",
               [rect(266, 12, 140, 24), prop("text", "%[light_multicolour_text]")]),
        widget("QWidget", "audiocolorpallet_layout", [
            rect(16, 44, 260, 226),
            widget("ColorPalette", "deng_audioColor_Pallet", [rect(0, 0, 260, 176)]),
            swatches("audiocolor_swatch_layout", "audiocolor_option_", 0, 192)]),
        rgb_fields("light_audiocolor_layout", "deng_audioedit_", "deng_audiocolordp_btn", 292, 44,
                   [widget("QPushButton", "Close_bkColor_btn",
                           [rect(0, 162, 118, 30), prop("text", "%[light_music_no_background]")])]),
    ])


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    path = os.path.join(root, "skin", "XML", "CustomControlXML", "LightControl.xml")
    panel = widget("LightControl", "LightControlItem", [
        rect(0, 0, PANEL_W, PANEL_H),
        prop("styleSheet", STYLE.strip()),
        left_card(),
        widget("QWidget", "light_color_layout", [
            rect(RIGHT_X, 0, RIGHT_W, PANEL_H),
            prop("bkcolor", CARD, stdset=False),
            widget("QStackedWidget", "light_color_tablayout", [
                rect(0, 0, RIGHT_W, PANEL_H), colour_page(), music_colour_page()])]),
    ])
    ui = ET.Element("ui", version="4.0")
    ET.SubElement(ui, "class").text = "LightControl"
    ui.append(panel)
    ET.indent(ui, space=" ")
    text = ET.tostring(ui, encoding="unicode")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
        f.write("<!-- Generated by scripts/gen_light_control_layout.py; edit the script. -->\n")
        f.write(text + "\n")


if __name__ == "__main__":
    main()
