"""The prescription service of the tests, on 127.0.0.1: "zapis pakietu recept" and "zapis dokumentu
anulowania recepty" as the published WSDL names them, behind TLS that requires a client certificate of
the tests' authority.

usage: usluga_recept_testowa.py CERT KEY CA OUTDIR MODE...
The i-th request gets the i-th MODE:
  ok                 checks the WS-Security signature of the call context and the body (xmlsec1, the
                     token's certificate checked against CA) and the signature of every document, then
                     answers a package key, a package code and a key for each document, or for a
                     cancellation (its SOAPAction and body, a prescription key given) a positive
                     verification; a failed check is answered with the fault bladPodpisuKomunikatuWSS
                     or bladPodpisuKomunikatu, a cancellation without a key with niepoprawnyKomunikat
  fault:MAJOR:MINOR  a SOAP fault carrying wyjatki.xsd's blad with those codes (MINOR may be empty)
  niexml             an HTML page
  cisza              no answer for six seconds, then the connection is dropped
Each request is kept as OUTDIR/request-<i>.xml. The port is printed on the first line.
"""
import base64
import http.server
import os
import re
import ssl
import subprocess
import sys
import tempfile
import time

cert, key, ca, outdir = sys.argv[1:5]
modes = sys.argv[5:]
served = 0

SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
WS = "http://csioz.gov.pl/p1/erecepta/ws/v20170510"
MT = "http://csioz.gov.pl/p1/erecepta/mt/v20170510"
W = "http://csioz.gov.pl/p1/wyjatki/mt/v20170510"


def run(args):
    return subprocess.run(args, capture_output=True).returncode == 0


def fault(major, minor, text):
    minor_xml = "<w:kodBleduMinor>urn:csioz:p1:erecepta:kodBleduMinor:%s</w:kodBleduMinor>" % minor if minor else ""
    return ('<?xml version="1.0" encoding="UTF-8"?><soapenv:Envelope xmlns:soapenv="%s"><soapenv:Body>'
            '<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>%s</faultstring><detail>'
            '<ns:bledyOperacji xmlns:ns="%s" xmlns:w="%s"><blad>'
            '<w:kodBleduMajor>urn:csioz:p1:erecepta:kodBleduMajor:%s</w:kodBleduMajor>%s<w:opis>%s</w:opis>'
            '</blad></ns:bledyOperacji></detail></soapenv:Fault></soapenv:Body></soapenv:Envelope>'
            % (SOAP, major, WS, W, major, minor_xml, text)).encode()


def check(body, work, action):
    request = os.path.join(work, "request.xml")
    open(request, "wb").write(body)
    token = re.search(rb"<wsse:BinarySecurityToken[^>]*>([^<]+)<", body)
    if not token:
        return fault("bladUwierzytelnieniaWSS", "", "brak tokenu")
    pem = os.path.join(work, "token.pem")
    with open(pem, "w") as f:
        f.write("-----BEGIN CERTIFICATE-----\n%s\n-----END CERTIFICATE-----\n" % token.group(1).decode())
    if not run(["openssl", "verify", "-CAfile", ca, pem]):
        return fault("bladUwierzytelnieniaWSS", "certyfikatNiewazny", "certyfikat spoza zaufanego urzedu")
    if not (b"kontekstWywolania" in body and run([
            "xmlsec1", "--verify", "--pubkey-cert-pem", pem,
            "--id-attr:Id", SOAP + ":Body",
            "--id-attr:Id", "http://csioz.gov.pl/p1/kontekst/mt/v20170510:kontekstWywolania", request])):
        return fault("bladPodpisuKomunikatuWSS", "", "podpis WS-Security nie zgadza sie")
    references = re.findall(rb'<ds:Reference URI="#([^"]+)"', body)
    if len(references) != 2:
        return fault("bladPodpisuKomunikatuWSS", "", "podpis nie obejmuje kontekstu i tresci")
    documents = re.findall(rb"<r:tresc>([^<]+)</r:tresc>", body)
    cancelling = b"ZapisDokumentuAnulowaniaReceptyRequest" in body
    if cancelling != (action == '"urn:zapisDokumentuAnulowaniaRecepty"'):
        return fault("niepoprawnyKomunikat", "", "SOAPAction nie odpowiada tresci")
    for i, document in enumerate(documents):
        path = os.path.join(work, "recepta-%d.xml" % i)
        open(path, "wb").write(base64.b64decode(document))
        if not run(["xmlsec1", "--verify", "--id-attr:Id", "http://uri.etsi.org/01903/v1.3.2#:SignedProperties",
                    "--trusted-pem", ca, path]):
            return fault("bladPodpisuKomunikatu", "", "podpis recepty %d nie zgadza sie" % (i + 1))
    if cancelling:
        key = re.search(rb"<kluczRecepty><r:kluczRecepty>([^<]+)</r:kluczRecepty></kluczRecepty>", body)
        if not key or len(documents) != 1:
            return fault("niepoprawnyKomunikat", "", "brak klucza recepty albo dokumentu anulowania")
        return ('<?xml version="1.0" encoding="UTF-8"?><soapenv:Envelope xmlns:soapenv="%s"><soapenv:Body>'
                '<ns:ZapisDokumentuAnulowaniaReceptyResponse xmlns:ns="%s" xmlns:r="%s">'
                '<wynikiWeryfikacjiDokumentuAnulowania><r:wynikWeryfikacjiZbioruRegul>'
                '<r:wynikWeryfikacji>urn:csioz:p1:erecepta:kodWynikuWeryfikacji:pozytywny</r:wynikWeryfikacji>'
                '<r:identyfikatorZbioruRegul>1.0</r:identyfikatorZbioruRegul></r:wynikWeryfikacjiZbioruRegul>'
                '</wynikiWeryfikacjiDokumentuAnulowania><wynik><major>urn:csioz:p1:kodMajor:Sukces</major>'
                '</wynik></ns:ZapisDokumentuAnulowaniaReceptyResponse></soapenv:Body></soapenv:Envelope>'
                % (SOAP, WS, MT)).encode()
    results = "".join(
        "<r:weryfikowanaRecepta><r:numerReceptyWPakiecie>%d</r:numerReceptyWPakiecie>"
        "<r:kluczRecepty>KLUCZ-RECEPTY-%d-%d</r:kluczRecepty><r:wynikWeryfikacjiZbioruRegul/>"
        "</r:weryfikowanaRecepta>" % (i + 1, served, i + 1) for i in range(len(documents)))
    return ('<?xml version="1.0" encoding="UTF-8"?><soapenv:Envelope xmlns:soapenv="%s"><soapenv:Body>'
            '<ns:ZapisPakietuReceptResponse xmlns:ns="%s" xmlns:r="%s"><potwierdzenieOperacjiZapisu>'
            '<r:wynikZapisuPakietuRecept><r:kluczPakietuRecept>KLUCZ-PAKIETU-%d</r:kluczPakietuRecept>'
            '<r:kodPakietuRecept>4721%s</r:kodPakietuRecept><r:wynikWeryfikacji>%s</r:wynikWeryfikacji>'
            '</r:wynikZapisuPakietuRecept></potwierdzenieOperacjiZapisu><wynik><major>urn:csioz:p1:kodMajor:Sukces'
            '</major></wynik></ns:ZapisPakietuReceptResponse></soapenv:Body></soapenv:Envelope>'
            % (SOAP, WS, MT, served, "64010595888", results)).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        global served
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        open(os.path.join(outdir, "request-%d.xml" % served), "wb").write(body)
        mode = modes[served] if served < len(modes) else "fault:bladWewnetrzny:"
        if mode == "cisza":
            served += 1
            time.sleep(6)
            self.close_connection = True
            return
        if mode == "ok":
            with tempfile.TemporaryDirectory() as work:
                data = check(body, work, self.headers.get("SOAPAction", ""))
        elif mode.startswith("fault:"):
            _, major, minor = mode.split(":", 2)
            data = fault(major, minor, "odpowiedz testowa")
        else:
            data = b"<html><body>Przerwa techniczna</body></html"
        served += 1
        status = 500 if b"<soapenv:Fault>" in data else 200
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
context.load_verify_locations(ca)
context.verify_mode = ssl.CERT_REQUIRED
server.socket = context.wrap_socket(server.socket, server_side=True)
server.timeout = 0.2
print(server.server_address[1], flush=True)
deadline = time.monotonic() + 60
while served < len(modes) and time.monotonic() < deadline:
    try:
        server.handle_request()
    except Exception:
        pass
server.server_close()
