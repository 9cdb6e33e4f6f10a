"""Toned pinyin -> Zhuyin (Bopomofo) -> keys of the standard Zhuyin keyboard layout.

A syllable is written initial, medial, final, then the tone key; the first tone has no key.
zhi/chi/shi/ri/zi/ci/si are the initial alone.
"""

# Every Bopomofo letter and tone mark with the key that types it on the standard layout.
KEY_OF = {
    "ㄅ": "1", "ㄆ": "q", "ㄇ": "a", "ㄈ": "z",
    "ㄉ": "2", "ㄊ": "w", "ㄋ": "s", "ㄌ": "x",
    "ㄍ": "e", "ㄎ": "d", "ㄏ": "c",
    "ㄐ": "r", "ㄑ": "f", "ㄒ": "v",
    "ㄓ": "5", "ㄔ": "t", "ㄕ": "g", "ㄖ": "b",
    "ㄗ": "y", "ㄘ": "h", "ㄙ": "n",
    "ㄧ": "u", "ㄨ": "j", "ㄩ": "m",
    "ㄚ": "8", "ㄛ": "i", "ㄜ": "k", "ㄝ": ",",
    "ㄞ": "9", "ㄟ": "o", "ㄠ": "l", "ㄡ": ".",
    "ㄢ": "0", "ㄣ": "p", "ㄤ": ";", "ㄥ": "/", "ㄦ": "-",
    "ˊ": "6", "ˇ": "3", "ˋ": "4", "˙": "7",
}

# Pinyin tone number -> tone mark (first tone: none).
TONE_MARK = {"1": "", "2": "ˊ", "3": "ˇ", "4": "ˋ", "5": "˙"}

INITIALS = {
    "b": "ㄅ", "p": "ㄆ", "m": "ㄇ", "f": "ㄈ", "d": "ㄉ", "t": "ㄊ", "n": "ㄋ", "l": "ㄌ",
    "g": "ㄍ", "k": "ㄎ", "h": "ㄏ", "j": "ㄐ", "q": "ㄑ", "x": "ㄒ",
    "zh": "ㄓ", "ch": "ㄔ", "sh": "ㄕ", "r": "ㄖ", "z": "ㄗ", "c": "ㄘ", "s": "ㄙ",
}

# Medial + final after the initial, in the spelling used once y/w and the ü forms are undone
# ("v" stands for ü).
FINALS = {
    "": "",
    "a": "ㄚ", "o": "ㄛ", "e": "ㄜ", "eh": "ㄝ", "ai": "ㄞ", "ei": "ㄟ", "ao": "ㄠ", "ou": "ㄡ",
    "an": "ㄢ", "en": "ㄣ", "ang": "ㄤ", "eng": "ㄥ", "er": "ㄦ", "ong": "ㄨㄥ",
    "i": "ㄧ", "ia": "ㄧㄚ", "io": "ㄧㄛ", "ie": "ㄧㄝ", "iai": "ㄧㄞ", "iao": "ㄧㄠ", "iu": "ㄧㄡ",
    "iou": "ㄧㄡ", "ian": "ㄧㄢ", "in": "ㄧㄣ", "iang": "ㄧㄤ", "ing": "ㄧㄥ", "iong": "ㄩㄥ",
    "u": "ㄨ", "ua": "ㄨㄚ", "uo": "ㄨㄛ", "uai": "ㄨㄞ", "ui": "ㄨㄟ", "uei": "ㄨㄟ", "uan": "ㄨㄢ",
    "un": "ㄨㄣ", "uen": "ㄨㄣ", "uang": "ㄨㄤ", "ueng": "ㄨㄥ", "uong": "ㄨㄥ",
    "v": "ㄩ", "ve": "ㄩㄝ", "van": "ㄩㄢ", "vn": "ㄩㄣ",
}

# Syllables without an initial, written with y/w in pinyin -> the medial+final spelling above.
Y_W_SYLLABLES = {
    "yi": "i", "ya": "ia", "yo": "io", "ye": "ie", "yai": "iai", "yao": "iao", "you": "iou",
    "yan": "ian", "yin": "in", "yang": "iang", "ying": "ing", "yong": "iong",
    "yu": "v", "yue": "ve", "yuan": "van", "yun": "vn",
    "wu": "u", "wa": "ua", "wo": "uo", "wai": "uai", "wei": "uei", "wan": "uan", "wen": "uen",
    "wang": "uang", "weng": "ueng", "wong": "ueng",
}

# zhi chi shi ri zi ci si: the initial alone.
BARE_I_INITIALS = {"zh", "ch", "sh", "r", "z", "c", "s"}

# 兒 as an erhua suffix is written "r" in the source data; in Zhuyin it is ㄦ.
SPECIAL_SYLLABLES = {"r": "ㄦ"}


def split_tone(syllable):
    """'zhong1' -> ('zhong', '1'); a syllable without a digit is taken as first tone."""
    if syllable and syllable[-1] in "12345":
        return syllable[:-1], syllable[-1]
    return syllable, "1"


def syllable_zhuyin(syllable):
    """One toned pinyin syllable ('zhong1', 'lv4', 'shi5') -> Zhuyin with its tone mark.

    Raises ValueError for a spelling that is not a Mandarin syllable.
    """
    base, tone = split_tone(syllable.lower().replace("ü", "v").replace("u:", "v"))
    if tone not in TONE_MARK:
        raise ValueError("bad tone in %r" % syllable)
    if base in SPECIAL_SYLLABLES:
        return SPECIAL_SYLLABLES[base] + TONE_MARK[tone]
    if base in Y_W_SYLLABLES:
        initial, rest = "", Y_W_SYLLABLES[base]
    else:
        initial = base[:2] if base[:2] in INITIALS else base[:1] if base[:1] in INITIALS else ""
        rest = base[len(initial):]
        if rest == "":
            raise ValueError("not a syllable: %r" % syllable)
        if initial in BARE_I_INITIALS and rest == "i":
            rest = ""
        elif initial in ("j", "q", "x") and rest[:1] == "u":
            rest = "v" + rest[1:]
    if rest not in FINALS:
        raise ValueError("not a syllable: %r" % syllable)
    return INITIALS.get(initial, "") + FINALS[rest] + TONE_MARK[tone]


def zhuyin_keys(zhuyin):
    """Zhuyin letters and tone marks -> the keys that type them."""
    return "".join(KEY_OF[ch] for ch in zhuyin)


def syllable_keys(syllable):
    return zhuyin_keys(syllable_zhuyin(syllable))


def pinyin_keys(pinyin):
    """Space-separated toned pinyin ('zhong1 wen2') -> key string ('5j/jp6')."""
    return "".join(syllable_keys(s) for s in pinyin.split())


def symbol_rows():
    """(symbol, key) for each of the 41 keys, in key order."""
    return sorted(((sym, key) for sym, key in KEY_OF.items()), key=lambda row: row[1])
