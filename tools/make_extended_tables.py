#!/usr/bin/env python3
"""Writes src/model/extended_tables.inc: the constants of the model's log2 and 2^x - 1.

Each constant is computed with Python's decimal arithmetic to 80 digits and rounded
to the extended format's 64-bit significand (to nearest, ties to even); a constant
written as a pair hi + lo carries the rest of its value in lo, rounded the same way.
A constant is written as {negative, exponent, significand}: the value
significand x 2^(exponent - 63). Run it from the top folder:
    python3 tools/make_extended_tables.py > src/model/extended_tables.inc
"""
from decimal import Decimal, getcontext

getcontext().prec = 80
LN2 = Decimal(2).ln()


def round64(v):
    """v rounded to a 64-bit significand: (negative, exponent, significand)."""
    if v == 0:
        return (False, 0, 0)
    negative = v < 0
    a = -v if negative else v
    e = 0
    while a >= 2 ** (e + 1):
        e += 1
    while a < 2 ** e:
        e -= 1
    scaled = a * (Decimal(2) ** (63 - e))
    sig = int(scaled.to_integral_value(rounding="ROUND_HALF_EVEN"))
    if sig == 2 ** 64:
        sig, e = 2 ** 63, e + 1
    return (negative, e, sig)


def value(parts):
    negative, e, sig = parts
    v = Decimal(sig) * (Decimal(2) ** (e - 63))
    return -v if negative else v


def pair(v):
    hi = round64(v)
    lo = round64(v - value(hi))
    return hi, lo


def text(parts):
    negative, e, sig = parts
    return "{%s, %d, 0x%016XULL}" % ("true" if negative else "false", e, sig)


def round32(v):
    """v > 0 rounded to a 32-bit significand (so that products with it are exact)."""
    negative, e, sig = round64(v)
    sig = (sig + (1 << 31)) >> 32 << 32
    if sig == 2 ** 64:
        sig, e = 2 ** 63, e + 1
    return (negative, e, sig)


def log2(v):
    return v.ln() / LN2


def pair32(v):
    """v as a 32-bit hi (so that products with it are exact) and the rest in lo."""
    hi = round32(v) if v > 0 else (True,) + round32(-v)[1:]
    lo = round64(v - value(hi))
    return hi, lo


def double_text(v):
    return float(v).hex()


out = []
out.append("// Written by tools/make_extended_tables.py; do not edit.")
out.append("// log2: for i = 0..64, c = 64 / (64 + i) to 32 bits, and -log2(c) as hi + lo.")
out.append("const ConstantParts kLogCentre[65] = {")
for i in range(65):
    out.append("    %s," % text(round32(Decimal(64) / (64 + i))))
out.append("};")
out.append("const ConstantParts kLogOfCentre[65][2] = {")
for i in range(65):
    c = value(round32(Decimal(64) / (64 + i)))
    hi, lo = pair(-log2(c))
    out.append("    {%s, %s}," % (text(hi), text(lo)))
out.append("};")
out.append("// 2^x - 1: for j = -16..16, 2^(j/32) as a 32-bit hi + lo.")
out.append("const ConstantParts kTwoToThirtySeconds[33][2] = {")
for j in range(-16, 17):
    hi, lo = pair32(Decimal(2) ** (Decimal(j) / 32))
    out.append("    {%s, %s}," % (text(hi), text(lo)))
out.append("};")
k = 1 / LN2
out.append("// 1 / ln 2 to 64 bits, and as a 32-bit hi + lo; ln 2 as a 32-bit hi + lo.")
out.append("const ConstantParts kInverseLn2 = %s;" % text(round64(k)))
hi, lo = pair32(k)
out.append("const ConstantParts kInverseLn2Split[2] = {%s, %s};" % (text(hi), text(lo)))
hi, lo = pair32(LN2)
out.append("const ConstantParts kLn2Split[2] = {%s, %s};" % (text(hi), text(lo)))
out.append("// log2(1 + r) = (r - r^2/2 + r^3/3) / ln 2 + r^4 (c4 + c5 r + ... + c10 r^6),")
out.append("// ck = (-1)^(k+1) / (k ln 2): 1/(3 ln 2) in the extended format, the rest in double.")
out.append("const ConstantParts kLogThird = %s;" % text(round64(k / 3)))
out.append("constexpr double kLogSeries[7] = {")
for n in range(4, 11):
    sign = 1 if n % 2 == 1 else -1
    out.append("    %s," % double_text(sign * k / n))
out.append("};")
out.append("// 2^u - 1 = t + t^2/2 + t^3/3! + t^4 (1/4! + t/5! + ... + t^5/9!), t = u ln 2:")
out.append("// 1/3! in the extended format, the rest in double.")
out.append("const ConstantParts kExpSixth = %s;" % text(round64(Decimal(1) / 6)))
out.append("constexpr double kExpSeries[6] = {")
fact = 6
for n in range(4, 10):
    fact *= n
    out.append("    %s," % double_text(Decimal(1) / fact))
out.append("};")
print("\n".join(out))
