/* Emulator plugin for exact counts of what a program does on the controller's
 * core: executed guest instructions, system calls by number and, on request,
 * misses in a model of the core's level-one caches. Loaded as
 *
 *   qemu-arm -cpu arm926 -plugin qemu_count.so,out=FILE[,cache=on][,profile=on] PROGRAM ...
 *
 * it writes, when the program exits, lines of the form
 *
 *   insns N
 *   syscall NUMBER COUNT
 *   icache ACCESSES MISSES            (cache=on)
 *   dcache READS READ_MISSES WRITES WRITE_MISSES
 *   tlb ACCESSES MISSES
 *   sym NAME INSNS IMISSES DMISSES    (profile=on; per function, by the
 *                                      symbol of each translation block's
 *                                      first instruction; data misses of
 *                                      reads and writes)
 *   block ADDRESS INSNS EXECS NAME    (blocks=on; per translation block)
 *
 * The cache model: 16 KB, 4 ways, 32-byte lines for instructions and for data
 * (size, ways and line are options), least recently used replacement, loads
 * allocate, stores that miss go to memory without allocating (the core's
 * data cache allocates on reads only). A block's instruction fetches are the
 * distinct lines its instructions lie in, in order. The translation model: 64
 * entries for 4 KB pages, fully associative, least recently used, shared by
 * instruction fetches (once per line fetched) and data accesses. It counts
 * the misses that the program's spread causes (table records), not those of
 * address conflicts: those depend on where the controller's kernel puts the
 * stack, which is not where the emulator puts it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qemu_plugin_api.h"

QEMU_PLUGIN_EXPORT int qemu_plugin_version = 1;

struct cache {
  unsigned sets, ways, line_shift;
  uint64_t* tag; /* sets * ways, most recent first; 0 is empty (tags stored + 1) */
  uint64_t accesses, misses;
};

struct block {
  struct block* next;
  const char* sym;
  uint64_t vaddr;
  uint64_t execs;
  uint64_t imiss, dmiss;
  unsigned n_insns;
  unsigned n_lines;
  uint64_t lines[];
};

static FILE* out;
static int want_cache, want_profile, want_blocks;
static struct block* blocks;
static uint64_t insns;
static struct cache icache, dcache, tlb;
static uint64_t dwrites, dwrite_misses;
static uint64_t syscalls[512];
static uint64_t syscalls_other;

static int log2u(unsigned v) {
  int s = 0;
  while ((1u << s) < v) ++s;
  return (1u << s) == v ? s : -1;
}

static void cache_init(struct cache* c, unsigned size, unsigned ways, unsigned line) {
  c->line_shift = (unsigned)log2u(line);
  c->ways = ways;
  c->sets = size / ways / line;
  c->tag = calloc((size_t)c->sets * ways, sizeof *c->tag);
  c->accesses = c->misses = 0;
}

/* Looks up the line of addr; on a miss it is brought in when allocate is set.
 * Returns 1 for a miss. */
static int cache_access(struct cache* c, uint64_t addr, int allocate) {
  const uint64_t ln = addr >> c->line_shift;
  uint64_t* set = c->tag + (size_t)(ln % c->sets) * c->ways;
  const uint64_t t = ln + 1;
  ++c->accesses;
  for (unsigned w = 0; w < c->ways; ++w) {
    if (set[w] == t) {
      memmove(set + 1, set, w * sizeof *set);
      set[0] = t;
      return 0;
    }
  }
  ++c->misses;
  if (allocate) {
    memmove(set + 1, set, (c->ways - 1) * sizeof *set);
    set[0] = t;
  }
  return 1;
}

static void on_exec(unsigned int vcpu, void* ud) {
  struct block* b = ud;
  (void)vcpu;
  ++b->execs;
  insns += b->n_insns;
  if (want_cache)
    for (unsigned k = 0; k < b->n_lines; ++k) {
      b->imiss += (uint64_t)cache_access(&icache, b->lines[k], 1);
      cache_access(&tlb, b->lines[k], 1);
    }
}

static void on_mem(unsigned int vcpu, qemu_plugin_meminfo_t info, uint64_t vaddr, void* ud) {
  struct block* b = ud;
  (void)vcpu;
  cache_access(&tlb, vaddr, 1);
  if (qemu_plugin_mem_is_store(info)) {
    /* A store that hits refreshes the line; one that misses leaves the cache as it is. */
    const uint64_t before = dcache.misses;
    cache_access(&dcache, vaddr, 0);
    --dcache.accesses;
    if (dcache.misses != before) {
      --dcache.misses;
      ++dwrite_misses;
      ++b->dmiss;
    }
    ++dwrites;
  } else if (cache_access(&dcache, vaddr, 1)) {
    ++b->dmiss;
  }
}

static void on_trans(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
  const size_t n = qemu_plugin_tb_n_insns(tb);
  struct block* b = calloc(1, sizeof *b + (n + 1) * sizeof(uint64_t));
  (void)id;
  b->n_insns = (unsigned)n;
  b->vaddr = qemu_plugin_tb_vaddr(tb);
  for (size_t i = 0; i < n; ++i) {
    struct qemu_plugin_insn* in = qemu_plugin_tb_get_insn(tb, i);
    const uint64_t a = qemu_plugin_insn_vaddr(in);
    const uint64_t last = a + qemu_plugin_insn_size(in) - 1;
    if (i == 0) b->sym = qemu_plugin_insn_symbol(in);
    if (want_cache) {
      for (uint64_t l = a >> icache.line_shift; l <= last >> icache.line_shift; ++l)
        if (b->n_lines == 0 || b->lines[b->n_lines - 1] != l << icache.line_shift)
          b->lines[b->n_lines++] = l << icache.line_shift;
      qemu_plugin_register_vcpu_mem_cb(in, on_mem, QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_MEM_RW, b);
    }
  }
  b->next = blocks;
  blocks = b;
  qemu_plugin_register_vcpu_tb_exec_cb(tb, on_exec, QEMU_PLUGIN_CB_NO_REGS, b);
}

static void on_syscall(qemu_plugin_id_t id, unsigned int vcpu, int64_t num, uint64_t a1, uint64_t a2, uint64_t a3,
                       uint64_t a4, uint64_t a5, uint64_t a6, uint64_t a7, uint64_t a8) {
  (void)id, (void)vcpu, (void)a1, (void)a2, (void)a3, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
  if (num >= 0 && num < (int64_t)(sizeof syscalls / sizeof *syscalls))
    ++syscalls[num];
  else
    ++syscalls_other;
}

struct sym_total {
  const char* name;
  uint64_t insns, imiss, dmiss;
};

static int by_insns(const void* a, const void* b) {
  const struct sym_total *x = a, *y = b;
  return x->insns < y->insns ? 1 : x->insns > y->insns ? -1 : strcmp(x->name, y->name);
}

static void print_profile(void) {
  size_t n = 0, cap = 256;
  struct sym_total* t = calloc(cap, sizeof *t);
  for (struct block* b = blocks; b; b = b->next) {
    if (b->execs == 0) continue;
    const char* name = b->sym ? b->sym : "?";
    size_t k = 0;
    while (k < n && strcmp(t[k].name, name) != 0) ++k;
    if (k == n) {
      if (n == cap) t = realloc(t, (cap *= 2) * sizeof *t);
      memset(&t[n], 0, sizeof t[n]);
      t[n++].name = name;
    }
    t[k].insns += b->execs * b->n_insns;
    t[k].imiss += b->imiss;
    t[k].dmiss += b->dmiss;
  }
  qsort(t, n, sizeof *t, by_insns);
  for (size_t k = 0; k < n; ++k)
    fprintf(out, "sym %s %llu %llu %llu\n", t[k].name, (unsigned long long)t[k].insns,
            (unsigned long long)t[k].imiss, (unsigned long long)t[k].dmiss);
  free(t);
}

static void on_exit_cb(qemu_plugin_id_t id, void* ud) {
  (void)id, (void)ud;
  fprintf(out, "insns %llu\n", (unsigned long long)insns);
  for (size_t k = 0; k < sizeof syscalls / sizeof *syscalls; ++k)
    if (syscalls[k]) fprintf(out, "syscall %zu %llu\n", k, (unsigned long long)syscalls[k]);
  if (syscalls_other) fprintf(out, "syscall other %llu\n", (unsigned long long)syscalls_other);
  if (want_cache) {
    fprintf(out, "icache %llu %llu\n", (unsigned long long)icache.accesses, (unsigned long long)icache.misses);
    fprintf(out, "dcache %llu %llu %llu %llu\n", (unsigned long long)dcache.accesses,
            (unsigned long long)dcache.misses, (unsigned long long)dwrites, (unsigned long long)dwrite_misses);
    fprintf(out, "tlb %llu %llu\n", (unsigned long long)tlb.accesses, (unsigned long long)tlb.misses);
  }
  if (want_profile) print_profile();
  if (want_blocks)
    for (struct block* b = blocks; b; b = b->next)
      if (b->execs)
        fprintf(out, "block %llx %u %llu %s\n", (unsigned long long)b->vaddr, b->n_insns,
                (unsigned long long)b->execs, b->sym ? b->sym : "?");
  fflush(out);
  if (out != stderr) fclose(out);
}

static int arg_on(const char* v) { return strcmp(v, "on") == 0 || strcmp(v, "true") == 0 || strcmp(v, "1") == 0; }

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const struct qemu_info_t* info, int argc,
                                           char** argv) {
  unsigned size = 16384, ways = 4, line = 32;
  const char* path = NULL;
  (void)info;
  for (int i = 0; i < argc; ++i) {
    const char* eq = strchr(argv[i], '=');
    if (!eq) {
      fprintf(stderr, "qemu_count: argument without a value: %s\n", argv[i]);
      return -1;
    }
    const size_t kl = (size_t)(eq - argv[i]);
    const char* v = eq + 1;
    if (kl == 3 && strncmp(argv[i], "out", kl) == 0)
      path = v;
    else if (kl == 5 && strncmp(argv[i], "cache", kl) == 0)
      want_cache = arg_on(v);
    else if (kl == 7 && strncmp(argv[i], "profile", kl) == 0)
      want_profile = arg_on(v);
    else if (kl == 6 && strncmp(argv[i], "blocks", kl) == 0)
      want_blocks = arg_on(v);
    else if (kl == 4 && strncmp(argv[i], "size", kl) == 0)
      size = (unsigned)strtoul(v, NULL, 0);
    else if (kl == 4 && strncmp(argv[i], "ways", kl) == 0)
      ways = (unsigned)strtoul(v, NULL, 0);
    else if (kl == 4 && strncmp(argv[i], "line", kl) == 0)
      line = (unsigned)strtoul(v, NULL, 0);
    else {
      fprintf(stderr, "qemu_count: unknown argument: %s\n", argv[i]);
      return -1;
    }
  }
  if (log2u(line) < 0 || ways == 0 || size % (ways * line) != 0) {
    fprintf(stderr, "qemu_count: cache geometry %u / %u / %u is not usable\n", size, ways, line);
    return -1;
  }
  out = stderr;
  if (path && !(out = fopen(path, "w"))) {
    fprintf(stderr, "qemu_count: cannot write %s\n", path);
    return -1;
  }
  cache_init(&icache, size, ways, line);
  cache_init(&dcache, size, ways, line);
  cache_init(&tlb, 64 * 4096, 64, 4096);
  qemu_plugin_register_vcpu_tb_trans_cb(id, on_trans);
  qemu_plugin_register_vcpu_syscall_cb(id, on_syscall);
  qemu_plugin_register_atexit_cb(id, on_exit_cb, NULL);
  return 0;
}
