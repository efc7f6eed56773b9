// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TempFolder.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

/// How the server ends an answer's body.
enum class Framing {
    Length,             // Content-Length, then the body
    CloseWithoutLength, // the body, then the connection closes
    Chunked,            // chunks of at most 64 KB and the closing empty chunk
};

struct Answer {
    std::string body;
    Framing framing = Framing::Length;
    /// Bytes of the body sent before the connection is cut (npos: all of it).
    std::size_t cutAfter = std::string::npos;
    /// The body is sent again and again, until the client goes or 64 MB have gone.
    bool endless = false;
    /// Above 0: the body goes one byte at a time, this long apart (a trickle).
    std::chrono::milliseconds byteGap{0};
    /// Not empty: the answer is a redirect ("302 Found") to this address instead.
    std::string location{};
};

/// A certificate authority made for the tests, and a certificate it signed for a
/// server on 127.0.0.1; made once per test program.
struct TestCertificates {
    std::string caFile, certificateFile, keyFile;

    static const TestCertificates& Get()
    {
        static TempFolder folder;
        static const TestCertificates made = [] {
            const std::string script = QUORVEX_TEST_SUPPORT "/make-test-certificates";
            if (std::system(("'" + script + "' '" + folder.Path() + "'").c_str()) != 0)
                throw std::runtime_error("the test certificates could not be made with openssl");
            return TestCertificates{folder.File("ca.pem"), folder.File("server.pem"),
                                    folder.File("server.key")};
        }();
        return made;
    }
};

/// A one-connection-at-a-time web server on 127.0.0.1 that answers GET requests from a
/// table of paths; any other path gets 404. It speaks https with a certificate of
/// `TestCertificates` unless told to speak plain http.
class LocalHttpServer {
  public:
    enum class Transport { Https, PlainHttp };

    explicit LocalHttpServer(std::map<std::string, Answer> answers,
                             Transport transport = Transport::Https)
        : answers_(std::move(answers)), transport_(transport)
    {
        // A client that goes away must end a write with an error, not the process.
        std::signal(SIGPIPE, SIG_IGN);
        if (transport_ == Transport::Https) {
            const TestCertificates& certificates = TestCertificates::Get();
            tls_.reset(SSL_CTX_new(TLS_server_method()));
            if (SSL_CTX_use_certificate_chain_file(tls_.get(),
                                                   certificates.certificateFile.c_str()) != 1 ||
                SSL_CTX_use_PrivateKey_file(tls_.get(), certificates.keyFile.c_str(),
                                            SSL_FILETYPE_PEM) != 1)
                throw std::runtime_error("the test server's certificate does not load");
        }
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string Url() const
    {
        return std::string(transport_ == Transport::Https ? "https" : "http") +
               "://127.0.0.1:" + std::to_string(port_);
    }
    /// Body bytes sent so far, over all answers.
    std::size_t BodyBytesSent() const { return bodyBytesSent_; }
    /// Requests read so far.
    int Requests() const { return requests_; }

  private:
    static constexpr std::size_t kEndlessLimit = 64u << 20;

    // One accepted connection, over TLS or not.
    class Connection {
      public:
        Connection(int socket, SSL_CTX* tls) : socket_(socket)
        {
            if (!tls)
                return;
            ssl_ = SSL_new(tls);
            SSL_set_fd(ssl_, socket_);
            if (SSL_accept(ssl_) != 1)
                failed_ = true;
        }
        ~Connection()
        {
            if (ssl_) {
                if (!failed_ && !cut_)
                    SSL_shutdown(ssl_);
                SSL_free(ssl_);
            }
            ::close(socket_);
        }
        bool Ready() const { return !failed_; }
        /// The connection ends without a proper end, as when it is cut.
        void Cut() { cut_ = true; }
        int Receive(char* buffer, int size)
        {
            return ssl_ ? SSL_read(ssl_, buffer, size)
                        : static_cast<int>(::recv(socket_, buffer, std::size_t(size), 0));
        }
        bool Send(std::string_view bytes)
        {
            if (ssl_)
                return bytes.empty() ||
                       SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) ==
                           static_cast<int>(bytes.size());
            return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(bytes.size());
        }

      private:
        int socket_;
        SSL* ssl_ = nullptr;
        bool failed_ = false, cut_ = false;
    };

    void Serve()
    {
        for (int client; !stopping_ && (client = ::accept(listener_, nullptr, nullptr)) >= 0;) {
            Connection connection(client, tls_.get());
            if (!connection.Ready())
                continue; // the client refused the certificate
            std::string request;
            char buffer[4096];
            for (int n; request.find("\r\n\r\n") == std::string::npos &&
                        (n = connection.Receive(buffer, sizeof buffer)) > 0;)
                request.append(buffer, static_cast<std::size_t>(n));
            ++requests_;
            const std::size_t start = request.find(' ') + 1;
            const auto found =
                answers_.find(request.substr(start, request.find(' ', start) - start));
            if (found == answers_.end())
                connection.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 22\r\nConnection: "
                                "close\r\n\r\n<html>Not Found</html>");
            else
                SendAnswer(connection, found->second);
        }
    }

    void SendAnswer(Connection& client, const Answer& answer)
    {
        if (!answer.location.empty()) {
            client.Send("HTTP/1.1 302 Found\r\nLocation: " + answer.location +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (answer.framing == Framing::Length)
            head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
        if (answer.framing == Framing::Chunked)
            head += "Transfer-Encoding: chunked\r\n";
        if (!client.Send(head + "\r\n"))
            return;
        const std::size_t total =
            answer.endless ? kEndlessLimit : std::min(answer.cutAfter, answer.body.size());
        if (total < answer.body.size())
            client.Cut();
        const bool trickle = answer.byteGap.count() > 0;
        const std::size_t kChunk = trickle ? 1 : 64u << 10;
        const bool chunked = answer.framing == Framing::Chunked;
        for (std::size_t sent = 0; sent < total && !stopping_;) {
            const std::size_t at = sent % answer.body.size();
            const std::size_t piece = std::min(kChunk, answer.body.size() - at); // as announced
            const std::size_t n = std::min(piece, total - sent);                 // as sent
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", piece);
            if ((chunked && !client.Send(size)) ||
                !client.Send(std::string_view(answer.body).substr(at, n)))
                return client.Cut();
            sent += n;
            bodyBytesSent_ += n;
            if (chunked && n == piece && !client.Send("\r\n"))
                return client.Cut();
            if (trickle)
                std::this_thread::sleep_for(answer.byteGap);
        }
        if (chunked && total == answer.body.size())
            client.Send("0\r\n\r\n");
    }

    struct TlsContextFree {
        void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    };

    std::map<std::string, Answer> answers_;
    Transport transport_;
    std::unique_ptr<SSL_CTX, TlsContextFree> tls_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> bodyBytesSent_{0};
    std::atomic<int> requests_{0};
    std::thread thread_;
};
