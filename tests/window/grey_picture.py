"""Reads the binary grey pictures (PGM) the window checks capture."""


def read(path):
    """Returns (width, height, pixels): one byte per pixel, row after row."""
    raw = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, largest value
        while raw[at:at + 1].isspace():
            at += 1
        end = at
        while not raw[end:end + 1].isspace():
            end += 1
        fields.append(raw[at:end])
        at = end
    return int(fields[1]), int(fields[2]), raw[at + 1:]
