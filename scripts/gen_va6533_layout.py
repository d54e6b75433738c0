#!/usr/bin/env python3
"""Writes the headset's page and its two panels:

- skin/XML/DeviceXml/va6533device.xml: the headset seen from the front, the headband over two
  ear cups, lights 0..6 round the left cup and 7..12 round the right one (DeviceKeyButtons
  named light_N); below it the tabs for lighting, voice, voice changer and virtual surround;
- skin/XML/CustomControlXML/Voice6533Control.xml: equaliser presets, ten band sliders, user
  presets, microphone and monitor;
- skin/XML/CustomControlXML/MagicControl.xml: the voice changer.

Run from the repository root:  python3 scripts/gen_va6533_layout.py
"""

import math
import os
import xml.etree.ElementTree as ET

import gen_keyboard_layout as kb
import gen_light_control_layout as lc

PAGE_W, PAGE_H = kb.PAGE_W, kb.PAGE_H
PANEL_X, PANEL_Y = kb.PANEL_X, kb.PANEL_Y
PANEL_W = PAGE_W - 2 * PANEL_X
PICTURE_H = 200
LIGHT = 30
TABS_Y = PANEL_Y + PICTURE_H + 12
FUNCTION_Y = TABS_Y + kb.TAB_H + 10
FUNCTION_H = PAGE_H - FUNCTION_Y - 12
CARD = "#FF24262F"

BANDS = ["31", "62", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"]
BAND_MIN, BAND_MAX = -20, 20

EXTRA_STYLE = """
QSlider::groove:vertical { width: 4px; background: #343845; border-radius: 2px; }
QSlider::add-page:vertical { background: #35e08a; border-radius: 2px; }
QSlider::handle:vertical { width: 16px; height: 16px; margin: 0 -6px; border-radius: 8px; background: #e6e8ef; }
QSlider::add-page:vertical:disabled { background: #3a3e4a; }
QSlider::handle:vertical:disabled { background: #4a4e5a; }
QRadioButton::indicator:checked:disabled, QCheckBox::indicator:checked:disabled { background: #2b5e45; border-color: #2b5e45; }
QLabel[title="true"] { color: #e6e8ef; font-size: 14px; font-weight: bold; }
QLabel[reason="true"] { color: #f0b45a; font-size: 13px; }
"""
STYLE = lc.STYLE.strip() + "\n" + EXTRA_STYLE.strip()

W, P, R = kb.widget, kb.prop, kb.rect


def card(name, x, y, w, h, children):
    return W("QWidget", name, [R(x, y, w, h), P("bkcolor", CARD, stdset=False)] + children)


def text(name, key, x, y, w, h=24, kind=None, visible=True):
    c = [R(x, y, w, h), P("text", "%%[%s]" % key), kb.typed_prop("wordWrap", "bool", "true")]
    if kind:
        c.append(kb.typed_prop(kind, "bool", "true"))
    if not visible:
        c.append(lc.hidden())
    return W("QLabel", name, c)


def plain(name, value, x, y, w, h=20):
    return W("QLabel", name, [R(x, y, w, h), P("text", value),
                              kb.typed_prop("alignment", "set", "Qt::AlignCenter")])


def button(cls, name, key, x, y, w, h=28):
    return W(cls, name, [R(x, y, w, h), P("text", "%%[%s]" % key)])


def vslider(name, x, y, h, lo, hi):
    return W("QSlider", name, [R(x, y, 24, h),
                               kb.typed_prop("orientation", "enum", "Qt::Vertical"),
                               kb.typed_prop("minimum", "number", str(lo)),
                               kb.typed_prop("maximum", "number", str(hi)),
                               kb.typed_prop("pageStep", "number", "1")])


# --- The voice panel ------------------------------------------------------------------------

def voice_panel(width, height):
    eq_w = 560
    presets = []
    for n in range(1, 14):
        row, col = divmod(n - 1, 5)
        presets.append(button("QRadioButton", "6533_eq_option_%d" % n, "headset_eq_preset_%d" % n,
                              col * 104, row * 26, 100, 24))
    sliders = []
    step = (eq_w - 70) / 10.0
    for i, hz in enumerate(BANDS):
        x = 44 + round(i * step + step / 2) - 12
        sliders.append(vslider("6533_eq_hz_slider_%d" % (i + 1), x, 0, 150, BAND_MIN, BAND_MAX))
        sliders.append(plain("6533_eq_hz_text_%d" % (i + 1), hz, x - 14, 154, 52))
    for name, value, y in (("voice_eq_scale_top", "+20", 0), ("voice_eq_scale_mid", "0", 63),
                           ("voice_eq_scale_bottom", "-20", 126)):
        sliders.append(W("QLabel", name, [R(0, y, 34, 24), P("text", value),
                                         kb.typed_prop("alignment", "set", "Qt::AlignRight|Qt::AlignVCenter")]))
    user = W("QWidget", "custom_eq_option_layout", [
        R(16, height - 58, eq_w - 32, 32),
        W("QComboBox", "custom_eq_name_combo", [R(0, 0, 170, 32)]),
        W("QLineEdit", "custom_eq_name_edit", [R(182, 2, 160, 28), kb.typed_prop(
            "maxLength", "number", "20"), P("toolTip", "%[headset_eq_new_name]")]),
        button("QPushButton", "hs_EQ_btn_save", "headset_eq_save", 354, 2, 80),
        button("QPushButton", "hs_EQ_btn_delete", "headset_eq_delete", 442, 2, 80),
    ])
    eq = card("voice_eq_card", 0, 0, eq_w, height, [
        text("voice_eq_title", "headset_eq_title", 16, 10, 300, kind=None),
        W("QWidget", "voice_eq_option_layout", [R(16, 40, eq_w - 32, 78)] + presets),
        W("QWidget", "voice_eq_band_layout", [R(0, 130, eq_w, 176)] + sliders),
        text("voice_eq_user_title", "headset_eq_user_title", 16, height - 84, 300),
        user,
    ])
    mic_x = eq_w + 16
    mic_w = width - mic_x

    def channel(prefix, option, slider, key, y):
        return [
            text(prefix + "_title", key, 16, y, mic_w - 32),
            button("QCheckBox", option, "headset_channel_on", 16, y + 30, 160),
            lc.slider(slider, 16, y + 66, mic_w - 80, 100),
            W("QLabel", slider.replace("slider", "value"), [R(mic_w - 56, y + 66, 40, 24)]),
        ]

    mic = card("voice_mic_card", mic_x, 0, mic_w, height,
               channel("voice_mic", "6533_MicIn_option", "6533_MicIn_slider",
                       "headset_microphone", 10) +
               channel("voice_monitor", "6533_MicMoniter_option", "6533_MicMoniter_slider",
                       "headset_monitor", 130))
    return W("Voice6533Control", "Voice6533ControlItem", [
        R(0, 0, width, height), P("styleSheet", STYLE),
        W("QWidget", "voice_controls_layout", [R(0, 0, width, height), eq, mic]),
        W("QLabel", "voice_unavailable_text", [
            R(mic_x + 16, height - 110, mic_w - 32, 90), P("text", ""),
            kb.typed_prop("wordWrap", "bool", "true"), kb.typed_prop("reason", "bool", "true"),
            lc.hidden()]),
    ])


# --- The voice-changer panel -----------------------------------------------------------------

def magic_panel(width, height):
    options = [button("QRadioButton", "magic_option_%d" % n, "headset_voice_%d" % n,
                      (n - 1) * 130, 0, 120) for n in range(1, 5)]
    controls = W("QWidget", "magic_controls_layout", [
        R(0, 0, width, 120),
        text("magic_title", "headset_voice_changer", 16, 10, 400),
        button("QCheckBox", "magic_enable_option", "headset_voice_changer_on", 16, 44, 260),
        W("QWidget", "magic_option_layout", [R(16, 84, 4 * 130, 28)] + options),
    ])
    reason = W("QLabel", "magic_unavailable_text", [
        R(16, 120, width - 32, 40), P("text", ""), kb.typed_prop("wordWrap", "bool", "true"),
        kb.typed_prop("reason", "bool", "true"), lc.hidden()])
    return W("MagicControl", "MagicControlItem", [
        R(0, 0, width, height), P("styleSheet", STYLE),
        card("magic_card", 0, 0, width, 170, [controls, reason]),
    ])


# --- The page ------------------------------------------------------------------------------

def picture():
    cup_w, cup_h = 150, 150
    left_x = PANEL_W // 2 - 230
    right_x = PANEL_W // 2 + 230 - cup_w
    cup_y = 36
    style = "QLabel { background: #23252d; border: 2px solid #3a3f4d; border-radius: 60px; }"
    band = W("QLabel", "va6533_headband", [
        R(left_x + cup_w // 2, 14, right_x - left_x, 60),
        P("styleSheet", "QLabel { background: transparent; border: 6px solid #3a3f4d; "
                        "border-bottom: none; border-top-left-radius: 60px; "
                        "border-top-right-radius: 60px; }")])
    cups = [W("QLabel", "va6533_cup_left", [R(left_x, cup_y, cup_w, cup_h), P("styleSheet", style)]),
            W("QLabel", "va6533_cup_right", [R(right_x, cup_y, cup_w, cup_h),
                                             P("styleSheet", style)])]
    lights = []

    def ring(first, count, cx, cy):
        for k in range(count):
            a = math.pi / 2 + 2 * math.pi * k / count
            x = cx + round(56 * math.cos(a)) - LIGHT // 2
            y = cy - round(56 * math.sin(a)) - LIGHT // 2
            n = first + k
            lights.append(W("DeviceKeyButton", "light_%d" % n,
                            [R(x, y, LIGHT, LIGHT), P("text", str(n + 1)),
                             P("userdata", "light_%d" % n, stdset=False)]))

    ring(0, 7, left_x + cup_w // 2, cup_y + cup_h // 2)
    ring(7, 6, right_x + cup_w // 2, cup_y + cup_h // 2)
    return W("SelectPanel", "va6533_device_key_light",
             [R(PANEL_X, PANEL_Y, PANEL_W, PICTURE_H), P("bkcolor", "#FF101115", stdset=False),
              band] + cups + lights)


def tab_strip(y):
    shown = {"deng_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}
    children = [R(PANEL_X, y, PANEL_W, kb.TAB_H), P("styleSheet", kb.TAB_STYLE)]
    x = 0
    for name, label, _ in kb.FUNCTION_TABS:
        tab = [R(x if name in shown else 0, 0, kb.TAB_W, kb.TAB_H), P("text", label)]
        if name == "deng_Op_tab":
            tab.append(kb.typed_prop("checked", "bool", "true"))
        if name not in shown:
            tab.append(kb.typed_prop("visible", "bool", "false"))
        else:
            x += kb.TAB_W
        children.append(W("QRadioButton", name, tab))
    return W("QWidget", "device_function_tab_layout", children)


def surround_page(width, height):
    return kb.page("device_surround_page", [
        W("QWidget", "virtual_surround_layout", [
            R(0, 0, width, height), P("styleSheet", STYLE),
            card("virtual_surround_card", 0, 0, width, 130, [
                text("virtual_surround_title", "headset_surround", 16, 10, 400),
                W("QCheckBox", "virtual_surround_option", [
                    R(16, 44, 260, 28), P("text", "%[headset_surround_on]"),
                    kb.typed_prop("enabled", "bool", "false")]),
                text("virtual_surround_reason", "headset_surround_unavailable", 16, 80,
                     width - 32, 40, kind="reason"),
            ])])])


def function_tabs(y):
    key_tabs = W("QStackedWidget", "device_key_function_switch", [
        R(0, 0, PANEL_W, FUNCTION_H),
        kb.page("device_light_page", [kb.hosted_panel("LightSetControlUI", "LightControlItem",
                                                      PANEL_W, FUNCTION_H)]),
        kb.page("device_voice_page", [kb.hosted_panel("Voice6533SetControlUI",
                                                      "Voice6533ControlItem", PANEL_W,
                                                      FUNCTION_H)]),
        kb.page("device_magic_page", [kb.hosted_panel("MagicSetControlUI", "MagicControlItem",
                                                      PANEL_W, FUNCTION_H)]),
    ])
    return W("QStackedWidget", "device_function_switch", [
        R(PANEL_X, y, PANEL_W, FUNCTION_H),
        kb.page("device_function_page_keys", [key_tabs]),
        surround_page(PANEL_W, FUNCTION_H),
    ])


def write(relative, cls, element, script="gen_va6533_layout.py"):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    path = os.path.join(root, relative)
    ui = ET.Element("ui", version="4.0")
    ET.SubElement(ui, "class").text = cls
    ui.append(element)
    ET.indent(ui, space=" ")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
        f.write("<!-- Generated by scripts/%s; edit the script. -->\n" % script)
        f.write(ET.tostring(ui, encoding="unicode") + "\n")


def main():
    device = W("NorvexVA6533Device", "va6533_device", [
        R(0, 0, PAGE_W, PAGE_H),
        kb.size_prop("minimumSize", PAGE_W, PAGE_H),
        P("bkcolor", "#FF1C1D23", stdset=False),
        kb.profile_panel(),
        picture(),
        tab_strip(TABS_Y),
        function_tabs(FUNCTION_Y),
        kb.label("text_test", "", 0, 0, 10, 10, visible=False),
    ])
    write(os.path.join("skin", "XML", "DeviceXml", "va6533device.xml"), "NorvexVA6533Device",
          device)
    write(os.path.join("skin", "XML", "CustomControlXML", "Voice6533Control.xml"),
          "Voice6533Control", voice_panel(PANEL_W, FUNCTION_H))
    write(os.path.join("skin", "XML", "CustomControlXML", "MagicControl.xml"), "MagicControl",
          magic_panel(PANEL_W, FUNCTION_H))


if __name__ == "__main__":
    main()
