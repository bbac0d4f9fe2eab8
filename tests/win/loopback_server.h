// A loopback HTTP/1.1 server on a thread of the test program, on a port the system hands out,
// recording every request it receives. Each connection carries one request and gets the next
// scripted reply: sent at once, after a delay, a byte at a time, or never (the connection is
// then held until the server stops).
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

struct Reply {
  std::string text;           // empty: never answer
  unsigned delayMs = 0;       // before the first byte
  unsigned byteIntervalMs = 0;  // when not 0: one byte, then this pause, and so on
  Reply(std::string t = std::string()) : text(std::move(t)) {}
  Reply(std::string t, unsigned delay, unsigned interval)
      : text(std::move(t)), delayMs(delay), byteIntervalMs(interval) {}
};

struct Request {
  std::string requestLine;
  std::vector<std::string> headerLines;
  std::string body;

  std::string header(const std::string& name) const {
    for (const auto& line : headerLines)
      if (_strnicmp(line.c_str(), (name + ": ").c_str(), name.size() + 2) == 0)
        return line.substr(name.size() + 2);
    return std::string();
  }
};

// One loopback HTTP/1.1 server: each connection carries one request and gets the next scripted
// response (or none at all, when the response is empty: the server then holds the connection
// until it stops).
class LoopbackServer {
 public:
  explicit LoopbackServer(std::vector<Reply> responses) : responses_(std::move(responses)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackServer() {
    stopping_ = true;
    closesocket(listener_);
    thread_.join();
    for (SOCKET held : held_) closesocket(held);
    WSACleanup();
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return "http://" + host() + path; }
  std::vector<Request> requests() {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
  }

 private:
  void serve() {
    for (std::size_t next = 0; !stopping_; ++next) {
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      Request request;
      if (!readRequest(client, request)) {
        closesocket(client);
        continue;
      }
      {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.push_back(request);
      }
      const Reply reply = next < responses_.size() ? responses_[next] : Reply();
      if (reply.text.empty() || !pause(reply.delayMs)) {
        held_.push_back(client);
        continue;
      }
      if (reply.byteIntervalMs == 0) {
        send(client, reply.text.data(), static_cast<int>(reply.text.size()), 0);
      } else {
        for (char byte : reply.text)
          if (send(client, &byte, 1, 0) != 1 || !pause(reply.byteIntervalMs)) break;
      }
      shutdown(client, SD_SEND);
      closesocket(client);
    }
  }

  static bool readRequest(SOCKET client, Request& request) {
    std::string data;
    char buffer[4096];
    std::size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return false;
      data.append(buffer, static_cast<std::size_t>(got));
    }
    std::size_t lineStart = 0;
    for (;;) {
      const std::size_t lineEnd = data.find("\r\n", lineStart);
      if (lineEnd == std::string::npos || lineEnd >= headerEnd + 2) break;
      const std::string line = data.substr(lineStart, lineEnd - lineStart);
      if (line.empty()) break;
      if (request.requestLine.empty())
        request.requestLine = line;
      else
        request.headerLines.push_back(line);
      lineStart = lineEnd + 2;
    }
    const std::size_t contentLength =
        static_cast<std::size_t>(std::atoi(request.header("Content-Length").c_str()));
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < contentLength) {
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.body.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  // Sleeps in small steps; false when the server is stopping.
  bool pause(unsigned ms) {
    for (unsigned slept = 0; slept < ms; slept += 50) {
      if (stopping_) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !stopping_;
  }

  std::vector<Reply> responses_;
  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<Request> requests_;
  std::vector<SOCKET> held_;
};

inline std::string response(const std::string& status, const std::string& body,
                     const std::string& extraHeaders = "") {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

}  // namespace loopback
