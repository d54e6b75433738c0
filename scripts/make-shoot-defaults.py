#!/usr/bin/env python3
"""Writes DefaultData/ShootData_0.Shoot ... ShootData_3.Shoot, the guns a mouse starts with.

A gun is 30 bullets; bullet b is the six events 6b ... 6b + 5 of "Events": left press (10 ms),
left release, the horizontal correction (type 4, "down" = left, 5 ms), the vertical correction
(type 5, "down" = up, then the bullet's pause), and a zero move on each axis with the same
directions. The four guns are gentle recoil patterns: a downward pull that grows over the first
shots and then holds, with a slight sideways drift, at four fire rates."""
import os

from jsoncpp_styled import styled

# (pause ms, largest downward pull, shots until it is reached, sideways drift every n shots)
GUNS = [(100, 4, 8, 6), (90, 5, 10, 5), (120, 3, 6, 0), (80, 6, 12, 4)]


def event(action, button, delay, kind):
    return {"Action": action, "Button": button, "Delay": delay, "Type": kind}


def gun(pause, pull, ramp, drift):
    events = []
    for b in range(30):
        y = min(pull, 1 + b * pull // ramp)
        x = 1 if drift and b % drift == drift - 1 else 0
        left = "down" if (b // 10) % 2 == 1 else "up"
        events += [event("down", 1, 10, 1), event("up", 1, 0, 1),
                   event(left, x, 5, 4), event("up", y, pause, 5),
                   event(left, 0, 0, 4), event("up", 0, 0, 5)]
    return {"Events": events}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "DefaultData")
    for n, params in enumerate(GUNS):
        with open(os.path.join(folder, "ShootData_%d.Shoot" % n), "w") as f:
            f.write(styled(gun(*params)))


if __name__ == "__main__":
    main()
