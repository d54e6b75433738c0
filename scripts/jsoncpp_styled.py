"""The program's JSON file layout (jsoncpp's StyledWriter: three-space indent, " : ", members
sorted) for the objects, arrays of objects and scalars the shipped data files hold."""
import json


def styled(value):
    return _write(value, "") + "\n"


def _write(value, indent):
    inner = indent + "   "
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [inner + json.dumps(k, ensure_ascii=False) + " : " + _write(value[k], inner)
                 for k in sorted(value, key=lambda k: k.encode("utf-8"))]
        return "{\n" + ",\n".join(items) + "\n" + indent + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        if any(isinstance(v, (dict, list)) for v in value):
            return "[\n" + ",\n".join(inner + _write(v, inner) for v in value) + "\n" + indent + "]"
        return "[ " + ", ".join(_write(v, inner) for v in value) + " ]"
    return json.dumps(value, ensure_ascii=False)
