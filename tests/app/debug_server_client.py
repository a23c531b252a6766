"""The debug server road test's client side.

hold PORT READY_FILE: listens on 127.0.0.1:PORT (so the game cannot), writes
the line "listening" to READY_FILE, then waits to be killed.

check PORT: waits (60 s at most) for the server, opens 200 idle connections
and one that sent half a request line, then asks for the variables page and
the index: both must be answered within 60 s (served one after another, the
waiting connections would hold them for minutes). Then every waiting
connection must be closed by the server within 60 s. Prints what it saw;
exit code 0 when all held.
"""
import select
import socket
import sys
import time


def connect(port):
    return socket.create_connection(("127.0.0.1", port), timeout=10)


def ask(port, path):
    with connect(port) as s:
        s.sendall(("GET %s HTTP/1.0\r\nHost: x\r\n\r\n" % path).encode())
        data = b""
        while True:
            piece = s.recv(65536)
            if not piece:
                return data
            data += piece


def still_open(sockets):
    ready, _, _ = select.select(sockets, [], [], 0)
    return len(sockets) - len(ready)


def closed_within(sock, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([sock], [], [], 1.0)
        if ready:
            try:
                if not sock.recv(65536):
                    return True
            except ConnectionResetError:
                return True
    return False


def check(port):
    deadline = time.monotonic() + 60
    while True:
        try:
            connect(port).close()
            break
        except OSError:
            if time.monotonic() > deadline:
                print("the server never answered on port %d" % port)
                return 1
            time.sleep(0.2)
    idle = [connect(port) for _ in range(200)]
    half = connect(port)
    half.sendall(b"GET /variable")
    start = time.monotonic()
    page = ask(port, "/variable.xml")
    index = ask(port, "/")
    took = time.monotonic() - start
    open_now = still_open(idle[-50:] + [half])
    print("two requests answered in %.2f s with %d of the last 51 waiting connections still open" % (took, open_now))
    ok = page.startswith(b"HTTP/1.0 200 OK") and b"<ManVariable>" in page
    # The values themselves, not a placeholder.
    ok = ok and b"<var>" in page and b"<var>Hello</var>" not in page
    ok = ok and index.startswith(b"HTTP/1.0 200 OK") and b"Content-Type: text/html" in index
    if not ok:
        print("unexpected answers:", page[:200], index[:200])
        return 1
    if took > 60:
        print("the requests waited behind the waiting connections")
        return 1
    closed = sum(1 for s in idle + [half] if closed_within(s, 60))
    print("%d of %d waiting connections closed by the server" % (closed, len(idle) + 1))
    return 0 if closed == len(idle) + 1 else 1


def hold(port, ready):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    with open(ready, "w") as out:
        out.write("listening\n")
    while True:
        time.sleep(60)


if __name__ == "__main__":
    if sys.argv[1] == "hold":
        hold(int(sys.argv[2]), sys.argv[3])
    sys.exit(check(int(sys.argv[2])))
