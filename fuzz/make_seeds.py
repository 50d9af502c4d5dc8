#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into fuzz/corpus/<target>/.

The seeds are small inputs that reach each target's interesting cases; runs add what they find
to a scratch folder, never here. Run again after changing a seed; the folder is rewritten.
"""

import pathlib
import shutil
import struct

ROOT = pathlib.Path(__file__).resolve().parent / "corpus"
CAP = 4096  # the fuzz build's cap on bytes waiting for a line feed


def chunked(stream: bytes, cuts=(), flags=0) -> bytes:
    """Header of the chunked targets: flags, number of cuts, two bytes per chunk length."""
    header = bytes([flags, len(cuts)]) + b"".join(struct.pack("<H", n) for n in cuts)
    return header + stream


def req(body: str) -> bytes:
    return b"QXKC " + body.encode() + b"\n"


def padded(length: int) -> bytes:
    """A get request line of exactly `length` bytes, line feed included."""
    head = b'QXKC {"id":9,"op":"get","account":"kept","pad":"'
    tail = b'"}\n'
    return head + b"x" * (length - len(head) - len(tail)) + tail


def keychain():
    get = lambda i, a: req(f'{{"id":{i},"op":"get","account":"{a}"}}')
    yield "get_unknown", chunked(get(1, "nobody"))
    yield "get_each_account", chunked(b"".join(get(i, a) for i, a in enumerate(
        ["kept", "legacy", "binary", "shared", ""])))
    yield "set_then_get", chunked(req('{"id":1,"op":"set","account":"a","value":"s3cret"}') +
                                  get(2, "a"))
    yield "set_without_value", chunked(req('{"id":3,"op":"set","account":"a"}') +
                                       req('{"id":4,"op":"set","account":"a","value":5}'))
    yield "delete", chunked(req('{"id":5,"op":"delete","account":"legacy"}') +
                            req('{"id":6,"op":"delete","account":"nobody"}') + get(7, "legacy"))
    yield "unknown_op", chunked(req('{"id":8,"op":"GET","account":"kept"}') +
                                req('{"id":8,"op":"list","account":"kept"}'))
    yield "ids", chunked(b"".join(req(f'{{"id":{i},"op":"get","account":"kept"}}') for i in [
        '"1"', "7.0", "1e3", "1.5", "-0.0", "9223372036854775807", "-9223372036854775808",
        "9223372036854775808", "1e19", "-9.3e18", "null", "true", "[1]"]))
    yield "missing_members", chunked(req('{"id":1,"op":"get"}') + req('{"id":1,"account":"a"}') +
                                     req('{"op":"get","account":"a"}') +
                                     req('{"id":1,"op":"get","account":7}'))
    yield "tags", chunked(b'qxkc {"id":1,"op":"get","account":"kept"}\n'
                          b'QXKC\t{"id":2,"op":"get","account":"kept"}\n'
                          b'QXKC{"id":3,"op":"get","account":"kept"}\n'
                          b' QXKC {"id":4,"op":"get","account":"kept"}\n'
                          b"QXKC \n\n(node) warning: something\n")
    yield "crlf", chunked(b'QXKC {"id":1,"op":"get","account":"kept"}\r\n'
                          b'QXKC {"id":2,"op":"get","account":"kept"}\r\r\n')
    yield "split_line", chunked(get(1, "kept") + get(2, "legacy"), cuts=(10, 30, 1))
    yield "byte_by_byte", chunked(get(1, "kept"), cuts=(1,) * 8)
    yield "invalid_utf8", chunked(b'QXKC {"id":1,"op":"set","account":"a","value":"\xff"}\n'
                                  b'QXKC {"id":2,"op":"set","account":"\xc0\xaf","value":"v"}\n'
                                  b'QXKC {"id":3,"op":"set","account":"\xed\xa0\x80","value":"v"}\n'
                                  b'QXKC {"id":4,"op":"set","account":"\xf4\x90\x80\x80"}\n'
                                  b'QXKC {"id":5,"op":"get","account":"\xe2\x82"}\n' + get(6, "a"))
    yield "escapes", chunked(req('{"id":1,"op":"set","account":"\\u00e9\\n","value":"a\\"b\\\\c'
                                 '\\u0000\\ud83d\\ude00"}') +
                             req('{"id":2,"op":"get","account":"\\u00e9\\n"}') +
                             req('{"id":3,"op":"get","account":"\\ud800"}'))
    yield "utf8_text", chunked(req('{"id":1,"op":"set","account":"kléé","value":"日本😀"}') +
                               get(2, "kléé"))
    yield "deep_array", chunked(b"QXKC " + b"[" * 200 + b"]" * 200 + b"\n" + get(1, "kept"))
    deep = '{"id":1,"op":"get","account":"kept","x":' + "[" * 30 + "]" * 30 + "}"
    deeper = '{"id":2,"op":"get","account":"kept","x":' + '{"a":' * 40 + "0" + "}" * 40 + "}"
    yield "deep_members", chunked(req(deep) + req(deeper))
    yield "not_objects", chunked(b'QXKC []\nQXKC "x"\nQXKC 1\nQXKC {\nQXKC {"id":1}}\n'
                                 b'QXKC {"id":1,"op":"get","account":"kept"} x\n')
    yield "duplicate_keys", chunked(req('{"id":1,"id":"x","op":"get","account":"kept"}') +
                                    req('{"id":"x","id":2,"op":"get","account":"kept"}'))
    yield "cap_exact", chunked(padded(CAP))
    yield "cap_over", chunked(padded(CAP + 1) + get(2, "kept"), cuts=(CAP + 1,))
    yield "cap_by_pieces", chunked(padded(CAP) + get(3, "kept"), cuts=(4000, 96, 1))
    yield "cap_pending", chunked(b"x" * 4000 + b"\n" + get(4, "kept") + b"y" * 3000,
                                 cuts=(4001, 40, 3000))
    yield "no_line_feed", chunked(b'QXKC {"id":1,"op":"get","account":"kept"}')
    yield "fail_update", chunked(req('{"id":1,"op":"set","account":"kept","value":"v"}') +
                                 get(2, "legacy"), flags=1 | (1 << 1) | (1 << 4))
    yield "fail_add", chunked(req('{"id":1,"op":"set","account":"new","value":"v"}') +
                              get(2, "legacy"), flags=1 | (2 << 1) | (1 << 4))
    yield "fail_remove", chunked(req('{"id":1,"op":"delete","account":"kept"}') + get(2, "legacy"),
                                 flags=1 | (3 << 1) | (1 << 4) | (2 << 6))
    yield "fail_copy", chunked(get(1, "kept") + get(2, "legacy"),
                               flags=1 | (0 << 1) | (1 << 4) | (1 << 6))


def scanner():
    address = b"http://127.0.0.1:53124/#9f3a0c"
    yield "plain", chunked(b"Quendrix engine listening on " + address + b"\n")
    yield "text_around", chunked(b"url=" + address + b"XYZ trailing\n")
    yield "two_in_one", chunked(address + b" " + address.replace(b"53124", b"1") + b"\n")
    yield "later_read", chunked(b"starting\n" + address + b"\n" + address + b"\n", cuts=(9, 31))
    yield "split_address", chunked(address, cuts=(12,))
    yield "split_token", chunked(b"log line\n" + address + b"\nmore\n", cuts=(36,))
    yield "token_at_end", chunked(b"x\n" + address, cuts=(10, 20))
    yield "log_then_split", chunked(b"GET / 200\n" * 900 + address + b"\n", cuts=(9000, 9012))
    yield "upper_hex", chunked(b"http://127.0.0.1:1/#abCdef\nhttp://127.0.0.1:1/#Fab\n")
    yield "not_loopback", chunked(b"https://127.0.0.1:1/#ab http://localhost:1/#ab "
                                  b"http://127.0.0.2:1/#ab http://127.0.0.1/#ab "
                                  b"http://127.0.0.1:1#ab http://127.0.0.1:1/ab\n")
    yield "invalid_utf8_before", chunked(b"\xff\xfe\xc3(\xe2\x82" + address + b"\xf0\x9f\x98")
    yield "utf8_between", chunked(b"http://127.0.0.1:80\xc3\xa9/#ab http://127.0.0.1:8\xff0/#cd\n")
    yield "near_misses", chunked(b"http://127.0.0.1:http://127.0.0.1:9/#http://127.0.0.1:7/#7")
    yield "long_port", chunked(b"http://127.0.0.1:" + b"9" * 3000 + b"/#a")
    yield "port_range", chunked(b"http://127.0.0.1:111159/#ab http://127.0.0.1:0/#ab "
                                b"http://127.0.0.1:99999999999999999999/#ab "
                                b"http://127.0.0.1:65536/#ab http://127.0.0.1:0080/#ab\n"
                                b"http://127.0.0.1:65535/#ab\n", cuts=(30,))
    yield "long_token", chunked(b"http://127.0.0.1:1/#" + b"f" * 3000 + b"g")
    yield "many_starts", chunked(b"http://127.0.0.1:1/" * 200)
    yield "cut_everywhere", chunked(b"x" + address + b"\n" + address, cuts=(3, 5, 7, 11, 13, 17))


def link_routing():
    def delivery(*links, known=True):
        return bytes([1 if known else 0]) + "\n".join(links).encode()
    yield "views", delivery(*[f"quendrix://open?view={v}" for v in
                              ["overview", "alerts", "platforms", "providers", "projects"]])
    yield "defaults", delivery("quendrix://open", "quendrix://open?", "quendrix://open?x=1",
                               "quendrix://open?view", "quendrix://open?view=")
    yield "near_names", delivery("quendrix://open?view=Alerts", "quendrix://open?view=%20alerts",
                                 "quendrix://open?view=alerts+", "quendrix://open?view=%61lerts",
                                 "quendrix://open?%76iew=projects")
    yield "first_item", delivery("quendrix://open?view&view=alerts",
                                 "quendrix://open?view=alerts&view=projects")
    yield "script_text", delivery("quendrix://open?view=');alert(1);('",
                                  "quendrix://open?view=%27)%3Balert(1)%3B(%27")
    yield "hosts", delivery("QUENDRIX://open", "quendrix://OPEN", "quendrix:open",
                            "quendrix://user@open:8/x?view=alerts#f", "quendrix://auth?state=s")
    yield "mixed_order", delivery("quendrix://auth?state=a&token=b", "https://example.com",
                                  "quendrix://open?view=alerts", "quendrix://auth?token=c&state=d")
    yield "unknown_address", delivery("quendrix://open?view=alerts", known=False)
    yield "odd_text", delivery("quendrix://open?view=%", "quendrix://open?view=%zz",
                               "quendrix://open?view=%ff", "quendrix://op en", "quendrix://[::1]",
                               "", "quendrix://open#?view=alerts")
    # An empty query right before a fragment once made the query reading run past the link.
    yield "regress_empty_query_fragment", delivery("quendrix://open?#x", "quendrix://auth?#",
                                                   "quendrix://open?#")


def account_link():
    def usual(*links, port=8080, token=b"\x09\x0f\x03\x0a\x0c\x0e\x01\x02"):
        return bytes([0]) + struct.pack(">H", port) + bytes([len(token) - 6]) + token + \
            "\n".join(links).encode()

    def given(address, *links):
        return bytes([1]) + "\n".join((address,) + links).encode()
    yield "plain", usual("quendrix://auth?state=s1&token=t1")
    yield "empty_values", usual("quendrix://auth?state=&token=")
    yield "no_equals", usual("quendrix://auth?state&state=x&token=t", "quendrix://auth?token")
    yield "order_and_extras", usual("quendrix://auth?token=t&x=1&state=s&state=z&token=u")
    yield "encoded", usual("quendrix://auth?state=a%20b%2Bc+d&token=%E2%82%AC%22%5C")
    yield "bad_encoding", usual("quendrix://auth?state=%ff&token=t", "quendrix://auth?state=%&token")
    yield "given_usual", given("http://127.0.0.1:4000/#abcdef0123", "quendrix://auth?state=s&token=t")
    yield "given_odd", given("http://127.0.0.1:1/path?q=1#tok", "quendrix://auth?state=s&token=t")
    yield "given_no_fragment", given("http://127.0.0.1:1/", "quendrix://auth?state=s&token=t")
    yield "given_not_url", given("not a url#x", "quendrix://auth?state=s&token=t")
    yield "given_other", given("x:#%41b", "quendrix://auth?state=s&token=t")
    # Found by this target: an empty query right before a fragment ("?#") made the query
    # reading run past the end of the link.
    yield "regress_empty_query_fragment", (b"\x01x:#%41b\nq/:i/xuth?#%41b\n"
                                           b"q/:i/xuth?state=ken=t")


def navigation():
    urls = ["http://127.0.0.1:53124/#9f3a0c", "http://127.0.0.1:8/x?y#z", "https://127.0.0.1/",
            "http://localhost:8/", "https://example.com/page", "http://127.0.0.1.evil.com/",
            "http://user@127.0.0.1/", "http://127.0.0.1@evil.com/", "http://evil.com\\@127.0.0.1/",
            "http://127.0.0.1\\@evil.com/", "http:127.0.0.1", "http:///127.0.0.1",
            "httpfoo://127.0.0.1/", "HTTP://evil.com/", "x-apple.systempreferences:com.apple",
            "quendrix://open?view=alerts", "mailto:a@b", "data:text/html,<b>x</b>", "about:blank",
            "", "/relative/path", "http://[::1]/", "http://127.0.0.1:8/a|b[c]",
            "http://127.0.0.1\t@evil.com/", "http://evil.com%5C@127.0.0.1/"]
    for i, url in enumerate(urls):
        yield f"url_{i:02d}", url.encode()


TARGETS = {"keychain_channel": keychain, "output_scanner": scanner, "link_routing": link_routing,
           "account_link": account_link, "navigation_policy": navigation}

if __name__ == "__main__":
    for target, seeds in TARGETS.items():
        folder = ROOT / target
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        for name, data in seeds():
            (folder / name).write_bytes(data)
