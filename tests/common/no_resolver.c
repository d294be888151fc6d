/* The controller's test programs are linked statically and never stream
   results to a socket, which is GoogleTest's only use of the resolver. This
   stand-in keeps the C library's resolver, and the link warning that a static
   resolver brings, out of them. */
#include <netdb.h>

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
  (void)node, (void)service, (void)hints, (void)res;
  return EAI_FAIL;
}
void freeaddrinfo(struct addrinfo* res) { (void)res; }
const char* gai_strerror(int code) {
  (void)code;
  return "no resolver in this program";
}
