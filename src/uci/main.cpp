// tevra-uci: the engine over the UCI protocol.
//
// A reader thread takes the lines from standard input: it answers "isready" at
// once while a search may be running, ends the process at once on "quit" during
// a search (otherwise the lines before it are carried out, searches waiting
// among them excepted, so a piped script gets its replies), and
// queues every other line for the main thread, which carries them out in order
// (the search runs there, single-threaded as ever, and writes its progress
// lines from there). At the end of the input the search under way, and any
// started after it, is stopped at once: its answer goes out, a held-back one
// too, and the process ends. One lock guards standard output, so lines never
// mix.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "entry/command_line.h"
#include "uci/uci.h"

namespace {

tevra::uci::Session* session = nullptr;

std::mutex muUscita;

void ScriviRiga(const std::string& riga) {
    std::lock_guard<std::mutex> blocco(muUscita);
    std::fwrite(riga.data(), 1, riga.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Commands waiting for the main thread; "go" ones are counted from queuing to
// the end of their search, so that "isready" sent just after "go" is answered
// at once and not after the search.
std::mutex muCoda;
std::condition_variable cvCoda;
std::deque<std::string> coda;
bool fineInput = false;
int goInCorso = 0;
bool ricercaInCorso = false;  // the main thread is carrying out a "go"
bool quitLetto = false;

std::string PrimaParola(const std::string& riga) {
    const auto i = riga.find_first_not_of(" \t\r\v\f");
    if (i == std::string::npos) return {};
    const auto j = riga.find_first_of(" \t\r\v\f", i);
    return riga.substr(i, j == std::string::npos ? std::string::npos : j - i);
}

// One line of at most MAX_LINE_LENGTH + 1 characters (the session refuses a
// longer one; what lies beyond is dropped unread into memory). False at the
// end of the input with nothing read.
bool LeggiRiga(std::string& riga) {
    riga.clear();
    int c;
    bool letto = false;
    while ((c = std::getc(stdin)) != EOF) {
        letto = true;
        if (c == '\n') return true;
        if (riga.size() <= tevra::uci::MAX_LINE_LENGTH) riga.push_back(static_cast<char>(c));
    }
    return letto;
}

void Lettore() {
    std::string riga;
    while (LeggiRiga(riga)) {
        const std::string parola = PrimaParola(riga);
        std::unique_lock<std::mutex> blocco(muCoda);
        if (parola == "quit") {
            if (ricercaInCorso) {
                // At once, without the search's answer. No line is left
                // half written.
                std::lock_guard<std::mutex> bloccoUscita(muUscita);
                std::fflush(stdout);
                std::_Exit(0);
            }
            // Otherwise the lines before it are carried out, but no search
            // waiting among them is started.
            quitLetto = true;
        }
        // A search under way (or waiting its turn) is told at once; the line
        // still goes through the session in order, for a held-back answer.
        if (parola == "stop" && goInCorso > 0) session->RequestStop();
        if (parola == "ponderhit" && goInCorso > 0) session->PonderHit();
        if (parola == "isready" && goInCorso > 0) {
            blocco.unlock();
            ScriviRiga("readyok");
            continue;
        }
        if (parola == "go") goInCorso++;
        coda.push_back(riga);
        cvCoda.notify_one();
        if (quitLetto) return;  // nothing after it is carried out
    }
    std::lock_guard<std::mutex> blocco(muCoda);
    fineInput = true;
    // The GUI is gone: nobody will send "stop".
    if (goInCorso > 0) session->RequestStop();
    cvCoda.notify_one();
}

const char USAGE[] =
    "Usage: tevra-uci [--help | --version]\n"
    "\n"
    "The TEVRA chess engine over the UCI protocol: add it to a chess GUI as a UCI\n"
    "engine. It reads UCI commands on standard input, takes its options from the\n"
    "GUI (setoption) and writes no file.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version and the licence\n";

}  // namespace

int main(int argc, char** argv) {
    tevra::UseBinaryStandardStreams();
    if (tevra::AnswerInfoOption(argc, argv, "tevra-uci", USAGE, stdout)) return 0;
    tevra::uci::Session sessione(ScriviRiga);
    session = &sessione;
    std::thread lettore(Lettore);
    lettore.detach();
    for (;;) {
        std::string riga;
        bool go;
        {
            std::unique_lock<std::mutex> blocco(muCoda);
            cvCoda.wait(blocco, [] { return !coda.empty() || fineInput; });
            if (coda.empty()) {
                // The input has ended and everything has been done; an answer
                // still held back goes out, as on "stop".
                if (!sessione.BestmovePending()) break;
                riga = "stop";
            } else {
                riga = std::move(coda.front());
                coda.pop_front();
            }
            go = PrimaParola(riga) == "go";
            if (go && quitLetto) break;
            ricercaInCorso = go;
            if (go && fineInput) sessione.RequestStop();
        }
        const bool continua = sessione.Execute(riga);
        std::vector<std::string> trattenute = sessione.TakeHeldLines();
        {
            std::lock_guard<std::mutex> blocco(muCoda);
            if (go) {
                goInCorso--;
                ricercaInCorso = false;
            }
            // The lines that waited for a held-back answer come next, in order.
            for (auto r = trattenute.rbegin(); r != trattenute.rend(); ++r) {
                if (PrimaParola(*r) == "go") goInCorso++;
                coda.push_front(std::move(*r));
            }
        }
        if (!continua) break;
    }
    std::lock_guard<std::mutex> blocco(muUscita);
    std::fflush(stdout);
    std::_Exit(0);
}
