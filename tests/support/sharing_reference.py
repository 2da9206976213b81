#!/usr/bin/env python3
"""GF(2^8) and Shamir's sharing, one byte at a time, written from the
arithmetic alone (nothing of the share tool's code or tables), and the
known-answer tables that tests/field and tests/core check the library
against:

    python3 tests/support/sharing_reference.py           writes both tables
    python3 tests/support/sharing_reference.py --check   exits 1 if a table differs from what it would write

The field: a byte is a polynomial over GF(2) of degree below 8, reduced by
x^8 + x^4 + x^3 + x + 1 (0x11B). A product is shift-and-xor; an inverse is
a^254 (the nonzero bytes form a group of order 255); a quotient is a product
by an inverse.

The sharing: byte i of a secret is the constant term of a polynomial of its
own, of degree k - 1, whose other coefficients are given. A share holds the
value of every byte's polynomial at one x-coordinate, and that x-coordinate
as its last byte. Combining shares is Lagrange interpolation, at 0 for the
secret or at any other x-coordinate for the share a split would have given
there.

Every input comes from a fixed stream (SHA-256 of a label and a counter), so
the tables are the same wherever and whenever they are made."""
import hashlib
import pathlib
import sys

POLYNOMIAL = 0x11B
GENERATOR = 0xE5  # the generator the library's tables are built on

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIELD_TABLE = ROOT / "tests" / "field" / "vectors" / "gf256.txt"
SHARING_TABLE = ROOT / "tests" / "core" / "vectors" / "shamir.txt"
COMMAND = "python3 tests/support/sharing_reference.py"

# ------------------------------------------------------------------ the field


def mul(a, b):
    product = 0
    while b:
        if b & 1:
            product ^= a
        b >>= 1
        a <<= 1
        if a & 0x100:
            a ^= POLYNOMIAL
    return product


def power(a, e):
    r = 1
    for _ in range(e):
        r = mul(r, a)
    return r


INVERSE = [None] + [power(a, 254) for a in range(1, 256)]


def div(a, b):
    assert b != 0
    return mul(a, INVERSE[b])


# --------------------------------------------------------------- the sharing


def evaluate(coefficients, x):
    """The polynomial whose x^k coefficient is coefficients[k], at x."""
    y = 0
    for c in reversed(coefficients):
        y = mul(y, x) ^ c
    return y


def split(secret, rows, xs):
    """The shares of secret at xs: rows[r] holds the x^(r+1) coefficient of
    every byte's polynomial, the layout Splitter::splitWith takes."""
    return [bytes(evaluate([s] + [row[i] for row in rows], x) for i, s in enumerate(secret)) + bytes([x])
            for x in xs]


def interpolate(shares, at):
    """The value at `at` of the polynomials through the shares, byte by byte."""
    xs = [s[-1] for s in shares]
    weights = []
    for i, xi in enumerate(xs):
        w = 1
        for j, xj in enumerate(xs):
            if i != j:
                w = mul(w, div(at ^ xj, xi ^ xj))
        weights.append(w)
    out = bytearray(len(shares[0]) - 1)
    for share, w in zip(shares, weights):
        for i in range(len(out)):
            out[i] ^= mul(share[i], w)
    return bytes(out)


# ---------------------------------------------------------------- the inputs


class Stream:
    """Bytes from SHA-256 of a label and a counter."""

    def __init__(self, label):
        self.label, self.counter, self.pending = label, 0, b""

    def take(self, n):
        while len(self.pending) < n:
            self.pending += hashlib.sha256(f"{self.label}/{self.counter}".encode()).digest()
            self.counter += 1
        out, self.pending = self.pending[:n], self.pending[n:]
        return out

    def byte(self):
        return self.take(1)[0]

    def distinct_x(self, n, must=()):
        """n distinct nonzero x-coordinates in the stream's order, `must` first."""
        xs = list(must)
        while len(xs) < n:
            x = self.byte()
            if x != 0 and x not in xs:
                xs.append(x)
        return xs


def hexa(b):
    return b.hex() if b else "-"


# ---------------------------------------------------------- the field's table


def field_lines():
    s = Stream("field")
    out = []
    # Products and quotients: the corners and the known pair of inverses
    # (0x53, 0xCA), the generator, then bytes from the stream.
    pairs = [(0, 0), (0, 1), (1, 0), (1, 1), (0xFF, 0xFF), (0x02, 0x80), (0x80, 0x02), (0x53, 0xCA),
             (GENERATOR, GENERATOR), (GENERATOR, 0x01), (0x57, 0x83), (0x57, 0x13)]
    pairs += [(s.byte(), s.byte()) for _ in range(20)]
    out += [f"mul {a:02x} {b:02x} {mul(a, b):02x}" for a, b in pairs]
    out += [f"div {a:02x} {b:02x} {div(a, b):02x}" for a, b in pairs if b != 0]
    out += [f"div 01 {b:02x} {INVERSE[b]:02x}" for b in (0x02, 0x03, 0x53, GENERATOR, 0xFF)]
    out.append(f"powers {GENERATOR:02x} " + bytes(power(GENERATOR, e) for e in range(256)).hex())
    products = bytes(mul(a, b) for a in range(256) for b in range(256))
    quotients = bytes(div(a, b) for a in range(256) for b in range(1, 256))
    out.append("mul-table " + hashlib.sha256(products).hexdigest())
    out.append("div-table " + hashlib.sha256(quotients).hexdigest())
    # The bulk kernels: lengths on both sides of every vector width (16, 32
    # and 64 bytes, four vectors a loop), with the constants that are easy to
    # get wrong (0 and 1) and others.
    lengths = [0, 1, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 257, 300, 513]
    constants = [0x00, 0x01, 0x02, 0x53, 0xCA, GENERATOR, 0xFF, 0x80]
    for i, n in enumerate(lengths):
        c = constants[i] if i < len(constants) else s.byte()
        src, dst = s.take(n), s.take(n)
        product = bytes(mul(c, v) for v in src)
        added = bytes(d ^ p for d, p in zip(dst, product))
        out.append(f"kernel {c:02x} {hexa(src)} {hexa(dst)} {hexa(product)} {hexa(added)}")
    return out


FIELD_HEADER = f"""\
# Known answers for GF(2^8) with reduction polynomial x^8 + x^4 + x^3 + x + 1
# (0x11B), made by tests/support/sharing_reference.py from shift-and-xor
# products and inverses as a^254; remake with: {COMMAND}
# Read by tests/field/gf256_vectors_test.cpp. One case a line, bytes in
# hexadecimal, "-" for no bytes:
#   mul A B PRODUCT
#   div A B QUOTIENT
#   powers G TABLE          G^0 to G^255, a byte each
#   mul-table SHA256        of the 65,536 products A*B, A the major index
#   div-table SHA256        of the 65,280 quotients A/B, B from 1, A the major index
#   kernel C SRC DST SET ADD
#                           SET[i] = C*SRC[i], ADD[i] = DST[i] ^ C*SRC[i]
"""

# -------------------------------------------------------- the sharing's table

# (threshold k, shares n, secret length, what is special about the case)
SPLITS = [
    (2, 2, 1, None), (2, 3, 1, None), (2, 3, 16, None), (2, 3, 33, None), (2, 3, 65, "ends"),
    (2, 5, 31, None), (2, 7, 7, None), (3, 3, 17, None), (3, 4, 2, "ends"), (3, 5, 32, None),
    (3, 7, 64, None), (4, 4, 15, None), (4, 5, 63, None), (4, 6, 129, None), (4, 7, 8, None),
    (5, 5, 1, None), (5, 6, 48, None), (5, 7, 100, None),
    (3, 4, 16, "zero coefficients"), (2, 3, 8, "zero secret"), (4, 5, 20, "all ones"),
    (2, 255, 3, None), (3, 255, 2, None), (5, 255, 1, None), (255, 255, 2, None),
]


def sharing_lines():
    s = Stream("sharing")
    out = []
    for k, n, length, special in SPLITS:
        secret = s.take(length)
        rows = [s.take(length) for _ in range(k - 1)]
        if special == "zero coefficients":
            rows = [bytes(length)] * (k - 1)
        elif special == "zero secret":
            secret = bytes(length)
        elif special == "all ones":
            secret, rows = b"\xff" * length, [b"\xff" * length] * (k - 1)
        if n == 255:
            xs = list(range(1, 256))
            for i in range(254, 0, -1):  # a shuffle driven by the stream
                j = int.from_bytes(s.take(2), "little") % (i + 1)
                xs[i], xs[j] = xs[j], xs[i]
        else:
            xs = s.distinct_x(n, must=(0x01, 0xFF) if special == "ends" else ())
        shares = split(secret, rows, xs)
        out.append(f"split {k} {hexa(secret)} {hexa(b''.join(rows))} " + " ".join(map(hexa, shares)))

        # Combinations: exactly k shares, the last k backwards, every share,
        # one too few (the value interpolation gives then, not the secret).
        subsets = [shares[:k], shares[::-1][:k]]
        if n > k:
            subsets.append(shares)
        if k >= 3:
            subsets.append(shares[1:k])
        for subset in subsets:
            out.append(f"combine 00 {hexa(interpolate(subset, 0))} " + " ".join(map(hexa, subset)))
        # At another x-coordinate: a share left out is rebuilt exactly; a
        # fresh x-coordinate gives a share of the same polynomials.
        if n > k:
            out.append(f"combine {xs[-1]:02x} {hexa(shares[-1][:-1])} " + " ".join(map(hexa, shares[:k])))
        if n < 255:
            fresh = next(x for x in s.distinct_x(n + 1, must=xs) if x not in xs)
            value = split(secret, rows, [fresh])[0][:-1]
            out.append(f"combine {fresh:02x} {hexa(value)} " + " ".join(map(hexa, shares[-k:])))
    return out


SHARING_HEADER = f"""\
# Known answers for Shamir's sharing over GF(2^8) (0x11B), byte by byte, made
# by tests/support/sharing_reference.py from the polynomials and Lagrange
# interpolation; remake with: {COMMAND}
# Read by tests/core/shamir_vectors_test.cpp. One case a line, bytes in
# hexadecimal. A share is whole: a byte for each secret byte, then its
# x-coordinate.
#   split K SECRET COEFFICIENTS SHARE...
#       the shares of SECRET at their x-coordinates, the polynomials of
#       degree K - 1; COEFFICIENTS holds K - 1 rows of len(SECRET) bytes, row
#       r - 1 the x^r coefficient of every byte's polynomial
#   combine AT RESULT SHARE...
#       the value at x-coordinate AT of the polynomials through the shares:
#       at 00 from K shares or more the secret, from fewer some other bytes
"""


# ------------------------------------------------------------------ the whole


def self_check():
    """The reference holds together before it writes anything."""
    for a in range(1, 256):
        assert mul(a, INVERSE[a]) == 1, a
    assert len({power(GENERATOR, e) for e in range(255)}) == 255, "0xE5 generates the field"
    assert mul(0x57, 0x83) == 0xC1 and mul(0x57, 0x13) == 0xFE  # worked examples of this field
    s = Stream("self-check")
    secret = s.take(9)
    rows = [s.take(9) for _ in range(3)]
    shares = split(secret, rows, s.distinct_x(6))
    for start in range(3):
        assert interpolate(shares[start:start + 4], 0) == secret
    assert interpolate(shares[:4], shares[5][-1]) == shares[5][:-1]


def tables():
    return {FIELD_TABLE: FIELD_HEADER + "\n".join(field_lines()) + "\n",
            SHARING_TABLE: SHARING_HEADER + "\n".join(sharing_lines()) + "\n"}


def main(argv):
    self_check()
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        print(__doc__)
        return 2
    stale = []
    for path, text in tables().items():
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(path.relative_to(ROOT))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
    for path in stale:
        print(f"{path} is not what the reference makes: remake it with {COMMAND}", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
