/*
 * The flat C interface as an outside program uses it: the library is loaded
 * with dlopen() and its functions looked up with dlsym(); the stand-in agent
 * runs as a child process (posix_spawn, an argument vector) and is reached
 * over TCP on loopback.  The program puts, lists and fetches files, runs a
 * program on the agent host (itself, in a helper mode that writes its
 * environment to a file), reads and sets the agent's environment, uses C
 * callback records, and frees every block it receives with
 * TRAMemory_Deallocate, so that a memory checker run over it sees no leak.
 *
 * usage: flat_interface_test <remoteagentclient.so> <standinagent>
 *        flat_interface_test --write-env <file> <name>...   (helper mode)
 * With FLAT_TEST_KEEP set the test's folder is kept for a look afterwards.
 */
#define _GNU_SOURCE
#include "remoteagentclient/remoteagentclient_flat.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static int failures;

#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                                   \
            ++failures;                                                                                                \
        }                                                                                                              \
    } while (0)

#define CHECK_STR(actual, expected)                                                                                    \
    do {                                                                                                               \
        const char *a_ = (actual), *e_ = (expected);                                                                   \
        if (!a_ || strcmp(a_, e_) != 0) {                                                                              \
            fprintf(stderr, "%s:%d: expected \"%s\", got \"%s\"\n", __FILE__, __LINE__, e_, a_ ? a_ : "(null)");       \
            ++failures;                                                                                                \
        }                                                                                                              \
    } while (0)

/* ---- the library's functions, looked up by name ---------------------------- */

/* clang-format off */
#define FLAT_FUNCTIONS(X)                                                                          \
    X(TRAClientFactory_GetInstance) X(TRAClientFactory_Free) X(TRAClientFactory_CreateClient)      \
    X(TRAClient_Free) X(TRAClient_GetHostName) X(TRAClient_GetPort) X(TRAClient_GetName)           \
    X(TRAClient_IsConnected) X(TRAClient_GetSysRoot) X(TRAClient_SetSysRoot)                       \
    X(TRAClient_SetPlatform) X(TRAClient_Connect) X(TRAClient_Disconnect) X(TRAClient_PutFile)     \
    X(TRAClient_PutFileEx) X(TRAClient_PutFiles) X(TRAClient_PutFilesEx) X(TRAClient_GetFile)      \
    X(TRAClient_GetFiles) X(TRAClient_Run) X(TRAClient_RunEx) X(TRAClient_Debug)                   \
    X(TRAClient_ListFiles) X(TRAClient_GetEnvEx) X(TRAClient_GetEnv) X(TRAClient_SetEnv)           \
    X(TRAClient_GetLastError) X(TRAFile_Read) X(TRAMemory_Deallocate)
/* clang-format on */

/* Pointers with exactly the header's prototypes: p_TRAClient_Connect, ... */
#define DECLARE_POINTER(name) static __typeof__(&name) p_##name;
FLAT_FUNCTIONS(DECLARE_POINTER)

static int load_library(const char* path, void** library)
{
    *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!*library) {
        fprintf(stderr, "dlopen %s: %s\n", path, dlerror());
        return 0;
    }
    int ok = 1;
#define LOOK_UP(name)                                                                                                  \
    p_##name = (__typeof__(p_##name))dlsym(*library, #name);                                                           \
    if (!p_##name) {                                                                                                   \
        fprintf(stderr, "missing export %s\n", #name);                                                                 \
        ok = 0;                                                                                                        \
    }
    FLAT_FUNCTIONS(LOOK_UP)
#undef LOOK_UP
    return ok;
}

/* Frees a block of the library; every block must go back exactly once. */
static void release(void* block_variable)
{
    void** variable = (void**)block_variable;
    if (!*variable) return;
    CHECK(p_TRAMemory_Deallocate(variable) == 1);
    CHECK(*variable == NULL);
}

/* ---- files and folders of the test ---------------------------------------- */

static char base_dir[PATH_MAX];

/* snprintf into a path buffer; a path that does not fit ends the test. */
#define FORMAT_PATH(buffer, ...)                                                                                       \
    do {                                                                                                               \
        const int n_ = snprintf((buffer), sizeof(buffer), __VA_ARGS__);                                                \
        if (n_ < 0 || (size_t)n_ >= sizeof(buffer)) {                                                                  \
            fprintf(stderr, "%s:%d: path too long\n", __FILE__, __LINE__);                                             \
            exit(2);                                                                                                   \
        }                                                                                                              \
    } while (0)

static void path_of(char* out, const char* fmt, ...)
{
    char rest[PATH_MAX];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(rest, sizeof rest, fmt, ap);
    va_end(ap);
    const int n = snprintf(out, PATH_MAX, "%s/%s", base_dir, rest);
    if (n < 0 || n >= PATH_MAX) {
        fprintf(stderr, "path too long: %s/%s\n", base_dir, rest);
        exit(2);
    }
}

static int make_dirs(const char* path)
{
    char buf[PATH_MAX];
    snprintf(buf, sizeof buf, "%s", path);
    for (char* p = buf + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        if (mkdir(buf, 0700) != 0 && errno != EEXIST) return 0;
        *p = '/';
    }
    return mkdir(buf, 0700) == 0 || errno == EEXIST;
}

static int write_file(const char* path, const char* text)
{
    FILE* f = fopen(path, "wb");
    if (!f) return 0;
    const int ok = fputs(text, f) >= 0;
    return fclose(f) == 0 && ok;
}

/* The whole file as a new zero-terminated text (free() it), or NULL. */
static char* read_file(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) return NULL;
    char* text = NULL;
    size_t size = 0;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        char* grown = realloc(text, size + n + 1);
        if (!grown) break;
        text = grown;
        memcpy(text + size, chunk, n);
        size += n;
    }
    fclose(f);
    if (!text) text = calloc(1, 1);
    else text[size] = '\0';
    return text;
}

static int file_exists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

static int remove_entry(const char* path, const struct stat* st, int flag, struct FTW* ftw)
{
    (void)st;
    (void)flag;
    (void)ftw;
    return remove(path);
}

static void remove_tree(const char* path) { nftw(path, remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

static void sleep_ms(long ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, NULL);
}

/* ---- the stand-in agent ------------------------------------------------------ */

static pid_t agent_pid;

/* Starts the agent with its scratch folder, its error output going to Log;
   answers the port it listens on. */
static int start_agent(const char* program, const char* scratch, const char* log)
{
    int out[2];
    if (pipe(out) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* const argv[] = {
        (char*)program, "--port", "0", "--scratch-dir", (char*)scratch, "--env", "FLAT_AGENT_VAR=from agent", NULL};
    const int rc = posix_spawn(&agent_pid, program, &actions, NULL, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        fprintf(stderr, "cannot start %s: %s\n", program, strerror(rc));
        close(out[0]);
        agent_pid = 0;
        return 0;
    }
    /* The first line of its output is the port. */
    char line[64];
    size_t used = 0;
    while (used + 1 < sizeof line) {
        const ssize_t n = read(out[0], line + used, 1);
        if (n <= 0 || line[used] == '\n') break;
        ++used;
    }
    line[used] = '\0';
    close(out[0]);
    return atoi(line);
}

static void stop_agent(void)
{
    if (agent_pid <= 0) return;
    kill(agent_pid, SIGTERM);
    int status = 0;
    waitpid(agent_pid, &status, 0);
    agent_pid = 0;
}

/* Should this program die on the way, the agent goes with it. */
static void kill_agent(void)
{
    if (agent_pid > 0) kill(agent_pid, SIGKILL);
}

static void on_fatal_signal(int sig)
{
    kill_agent();
    signal(sig, SIG_DFL);
    raise(sig);
}

/* Present when a sanitizer runs the program: its reports end the process
   without signals. */
extern void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

static void kill_agent_on_death(void)
{
    atexit(kill_agent);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(kill_agent);
    /* Signals that a sanitizer (or valgrind) handles itself stay its own. */
    const int fatal[] = {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE};
    for (size_t i = 0; i < sizeof fatal / sizeof fatal[0]; ++i) {
        struct sigaction current;
        if (sigaction(fatal[i], NULL, &current) == 0 && current.sa_handler == SIG_DFL
            && !(current.sa_flags & SA_SIGINFO))
            signal(fatal[i], on_fatal_signal);
    }
}

/* ---- callback records ------------------------------------------------------------ */

struct Counters {
    int retries;
    int overwrites;
    int pre_copies;
    int bytes_copied;
    int64_t last_copied;
    int64_t last_size;
    int stream_reads;
    int errors;
    int deleted;
    int accepted;
    int skipped;
    char last_name[256];
};

static TRABool on_retry(void* user_data)
{
    struct Counters* c = user_data;
    ++c->retries;
    return 0;
}

static TRABool on_abort(void* user_data)
{
    (void)user_data;
    return 0;
}

/* Overwrite, PreCopy, ContinueOnError and Deleted get no user data. */
static struct Counters* listener_counters;

static TRABool on_overwrite(const char* name, int32_t old_date, int64_t old_size, int32_t new_date, int64_t new_size)
{
    (void)old_date;
    (void)old_size;
    (void)new_date;
    (void)new_size;
    ++listener_counters->overwrites;
    snprintf(listener_counters->last_name, sizeof listener_counters->last_name, "%s", name);
    return 1;
}

static void on_pre_copy(const char* parent, const char* dir, const char* name, int64_t size)
{
    (void)parent;
    (void)dir;
    (void)size;
    ++listener_counters->pre_copies;
    snprintf(listener_counters->last_name, sizeof listener_counters->last_name, "%s", name);
}

static uint8_t on_bytes_copied(const char* parent, const char* dir, const char* name, int64_t copied, int64_t size,
                               TRAStreamHandle stream, void* user_data)
{
    (void)parent;
    (void)dir;
    (void)name;
    struct Counters* c = user_data;
    ++c->bytes_copied;
    c->last_copied = copied;
    c->last_size = size;
    if (stream) {
        char buffer[16];
        if (p_TRAFile_Read(stream, buffer, (int32_t)sizeof buffer) > 0) ++c->stream_reads;
    }
    return TRA_COPY_CONTINUE;
}

static TRABool on_continue_on_error(const char* name, const char* message)
{
    (void)message;
    ++listener_counters->errors;
    snprintf(listener_counters->last_name, sizeof listener_counters->last_name, "%s", name);
    return 0;
}

static void on_deleted(const char* dir, const char* name)
{
    (void)dir;
    (void)name;
    ++listener_counters->deleted;
}

/* Skips every name that begins with "skip". */
static uint8_t on_accept(const char* dir, const char* name, int32_t is_dir, int32_t* flags, void* user_data)
{
    (void)dir;
    (void)is_dir;
    (void)flags;
    struct Counters* c = user_data;
    if (strncmp(name, "skip", 4) == 0) {
        ++c->skipped;
        return TRA_ACCEPT_SKIP;
    }
    ++c->accepted;
    return TRA_ACCEPT_TAKE;
}

static const TConnectionListenerCallback connection_listener = {on_retry, on_abort};
static const TFileListenerCallback file_listener = {on_overwrite, on_pre_copy, on_bytes_copied, on_continue_on_error,
                                                    on_deleted};
static const TFileIterationCallback file_filter = {on_accept};

/* ---- the steps ------------------------------------------------------------------------- */

/* Every function refuses a null or foreign handle and leaves it alone. */
static void refuses_bad_handles(void)
{
    int foreign_object = 42;
    TRAClientHandle handles[] = {NULL, (TRAClientHandle)&foreign_object, (TRAClientHandle)(uintptr_t)0x10};
    for (size_t i = 0; i < sizeof handles / sizeof handles[0]; ++i) {
        TRAClientHandle h = handles[i];
        int32_t port = 7;
        TRABool connected = 1;
        char* text = (char*)"untouched";
        CHECK(p_TRAClient_GetPort(h, &port) == 0);
        CHECK(port == -1);
        CHECK(p_TRAClient_IsConnected(h, &connected) == 0);
        CHECK(connected == 0);
        CHECK(p_TRAClient_GetName(h, &text) == 0);
        CHECK(text == NULL);
        CHECK(p_TRAClient_Connect(h, "127.0.0.1", 1, NULL, NULL) == 0);
        CHECK(p_TRAClient_Disconnect(h) == 0);
        CHECK(p_TRAClient_SetPlatform(h, "Linux64") == 0);
        TRAClientHandle copy = h;
        CHECK(p_TRAClient_Free(&copy) == 0);
        CHECK(copy == h);
    }
    CHECK(foreign_object == 42);
    TRAClientFactoryHandle foreign_factory = (TRAClientFactoryHandle)&foreign_object;
    TRAClientHandle client = (TRAClientHandle)&foreign_object;
    CHECK(p_TRAClientFactory_CreateClient(foreign_factory, "x", NULL, &client) == 0);
    CHECK(client == NULL);
    CHECK(p_TRAClientFactory_Free(&foreign_factory) == 0);
    CHECK(p_TRAFile_Read((TRAStreamHandle)&foreign_object, &foreign_object, 4) == -1);
    void* foreign_block = &foreign_object;
    CHECK(p_TRAMemory_Deallocate(&foreign_block) == 0);
    CHECK(foreign_block == &foreign_object);
    CHECK(foreign_object == 42);
}

static void properties(TRAClientHandle client)
{
    char* text = NULL;
    CHECK(p_TRAClient_GetName(client, &text) == 1);
    CHECK_STR(text, "flat-profile");
    release(&text);
    CHECK(p_TRAClient_GetHostName(client, &text) == 1);
    CHECK_STR(text, "localhost");
    release(&text);
    int32_t port = 0;
    CHECK(p_TRAClient_GetPort(client, &port) == 1);
    CHECK(port == 64211);

    char sysroot[PATH_MAX], expected[PATH_MAX];
    path_of(sysroot, "mirror");
    CHECK(p_TRAClient_SetSysRoot(client, sysroot) == 1);
    CHECK(p_TRAClient_GetSysRoot(client, &text) == 1);
    FORMAT_PATH(expected, "%s/", sysroot);
    CHECK_STR(text, expected);
    release(&text);
    CHECK(file_exists(sysroot));
    CHECK(p_TRAClient_SetPlatform(client, "Linux64") == 1);
}

static void connects(TRAClientHandle client, int agent_port)
{
    struct Counters counters = {0};
    TRABool connected = 1;
    CHECK(p_TRAClient_IsConnected(client, &connected) == 1);
    CHECK(connected == 0);

    /* Nothing listens on port 1: after the refused attempt the listener is
       asked whether to retry (it says no). */
    CHECK(p_TRAClient_Connect(client, "127.0.0.1", 1, &connection_listener, &counters) == 0);
    CHECK(counters.retries == 1);
    char* error = NULL;
    CHECK(p_TRAClient_GetLastError(client, &error) == 1);
    CHECK(error != NULL);
    release(&error);

    CHECK(p_TRAClient_Connect(client, "127.0.0.1", agent_port, &connection_listener, &counters) == 1);
    CHECK(counters.retries == 1);
    CHECK(p_TRAClient_IsConnected(client, &connected) == 1);
    CHECK(connected == 1);
    int32_t port = 0;
    CHECK(p_TRAClient_GetPort(client, &port) == 1);
    CHECK(port == agent_port);
}

static void puts_and_lists(TRAClientHandle client)
{
    struct Counters counters = {0};
    listener_counters = &counters;
    char src[PATH_MAX], file[PATH_MAX], remote[PATH_MAX];

    /* One file into a folder of the agent. */
    path_of(src, "src");
    CHECK(make_dirs(src));
    path_of(file, "src/one.txt");
    CHECK(write_file(file, "first file\n"));
    CHECK(p_TRAClient_PutFileEx(client, "flat", file, 0, "", &file_listener, &counters) == 1);
    path_of(remote, "scratch/flat/one.txt");
    char* copy = read_file(remote);
    CHECK_STR(copy, "first file\n");
    free(copy);
    CHECK(counters.bytes_copied >= 1);
    CHECK(counters.last_copied == 11);
    CHECK(counters.last_size == 11);

    /* A folder through a filter record: names beginning with "skip" stay. */
    path_of(file, "src/two.txt");
    CHECK(write_file(file, "second"));
    path_of(file, "src/skip-me.txt");
    CHECK(write_file(file, "skipped"));
    memset(&counters, 0, sizeof counters);
    CHECK(p_TRAClient_PutFilesEx(client, "flat", src, 0, &file_filter, &file_listener, &counters) == 1);
    CHECK(counters.accepted == 2);
    CHECK(counters.skipped == 1);
    path_of(remote, "scratch/flat/two.txt");
    CHECK(file_exists(remote));
    path_of(remote, "scratch/flat/skip-me.txt");
    CHECK(!file_exists(remote));

    /* A missing local file: false, and the client tells why. */
    path_of(file, "src/missing.txt");
    CHECK(p_TRAClient_PutFile(client, file, 0, "", NULL, NULL) == 0);
    char* error = NULL;
    CHECK(p_TRAClient_GetLastError(client, &error) == 1);
    CHECK(error && strstr(error, "File does not exist") != NULL);
    release(&error);

    /* The listing, with time stamps. */
    int32_t count = -1;
    TFileInfo* files = NULL;
    char* dir = NULL;
    CHECK(p_TRAClient_ListFiles(client, "flat", 0x1EF, 1, &count, &files, &dir) == 1);
    CHECK(count == 2);
    CHECK(dir != NULL);
    int seen_one = 0, seen_two = 0;
    for (int32_t i = 0; i < count && files; ++i) {
        if (strcmp(files[i].Name, "one.txt") == 0) {
            seen_one = 1;
            CHECK(files[i].Size == 11);
            CHECK(files[i].Date != 0);
        } else if (strcmp(files[i].Name, "two.txt") == 0) {
            seen_two = 1;
            CHECK(files[i].Size == 6);
        }
    }
    CHECK(seen_one && seen_two);
    release(&files);
    release(&dir);

    /* Without time stamps Date and Size are 0. */
    CHECK(p_TRAClient_ListFiles(client, "flat", 0x1EF, 0, &count, &files, &dir) == 1);
    CHECK(count == 2);
    for (int32_t i = 0; i < count && files; ++i) {
        CHECK(files[i].Date == 0);
        CHECK(files[i].Size == 0);
    }
    release(&files);
    release(&dir);

    /* An empty folder: false with nothing handed out. */
    path_of(remote, "scratch/empty");
    CHECK(make_dirs(remote));
    CHECK(p_TRAClient_ListFiles(client, "empty", 0x1FF, 1, &count, &files, &dir) == 0);
    CHECK(count == 0);
    CHECK(files == NULL);
    CHECK(dir == NULL);
}

/* Fetches by the agent's absolute paths: the files land at the same
   place below the mirror root. */
static void fetches(TRAClientHandle client)
{
    struct Counters counters = {0};
    listener_counters = &counters;
    char remote[PATH_MAX], local[PATH_MAX];
    path_of(remote, "scratch/flat/one.txt");
    CHECK(p_TRAClient_GetFile(client, remote, &file_listener, &counters) == 1);
    path_of(local, "mirror/%s/scratch/flat/one.txt", base_dir + 1);
    char* copy = read_file(local);
    CHECK_STR(copy, "first file\n");
    free(copy);
    CHECK(counters.pre_copies == 1);
    CHECK_STR(counters.last_name, "one.txt");
    CHECK(counters.bytes_copied >= 1);
    CHECK(counters.last_copied == 11);
    /* Without partial copies the callback gets no stream to read. */
    CHECK(counters.stream_reads == 0);

    memset(&counters, 0, sizeof counters);
    path_of(remote, "scratch/flat");
    CHECK(p_TRAClient_GetFiles(client, remote, 0, "*.txt", &file_filter, &file_listener, &counters) == 1);
    CHECK(counters.accepted == 2);
    path_of(local, "mirror/%s/scratch/flat/two.txt", base_dir + 1);
    copy = read_file(local);
    CHECK_STR(copy, "second");
    free(copy);

    /* A missing remote file asks ContinueOnError (which says no). */
    memset(&counters, 0, sizeof counters);
    path_of(remote, "scratch/flat/none.txt");
    CHECK(p_TRAClient_GetFile(client, remote, &file_listener, &counters) == 0);
    CHECK(counters.errors == 1);
    CHECK_STR(counters.last_name, "none.txt");
}

/* Waits (up to 5 s) for the helper's output and answers it (free() it). */
static char* helper_output(const char* out_file)
{
    char done[PATH_MAX];
    FORMAT_PATH(done, "%s.done", out_file);
    for (int i = 0; i < 500; ++i) {
        if (file_exists(done)) return read_file(out_file);
        sleep_ms(10);
    }
    return NULL;
}

/* Runs this program on the agent host in its helper mode and reads back
   the environment it saw: once from its folder on the agent host, once
   as a copy uploaded to its mirror place. */
static void runs(TRAClientHandle client, const char* self)
{
    char out_file[PATH_MAX], params[PATH_MAX * 2], folder[PATH_MAX];
    path_of(out_file, "run-env.txt");
    FORMAT_PATH(params, "--write-env \"%s\" FLAT_A FLAT_B FLAT_AGENT_VAR", out_file);
    FORMAT_PATH(folder, "%s", self);
    char* slash = strrchr(folder, '/');
    CHECK(slash != NULL);
    if (!slash) return;
    *slash = '\0';
    const char* name = slash + 1;

    /* Two variables reach the program as two NAME=VALUE entries. */
    const TEnvVarInfo vars[2] = {{"FLAT_A", "alpha"}, {"FLAT_B", "b=c d"}};
    int32_t pid = 0;
    CHECK(p_TRAClient_RunEx(client, folder, name, params, "", 2, vars, "", "", &pid) == 1);
    CHECK(pid > 0);
    char* seen = helper_output(out_file);
    CHECK_STR(seen, "FLAT_A=alpha\nFLAT_B=b=c d\nFLAT_AGENT_VAR=from agent\n");
    free(seen);

    /* Uploaded without a destination, the program lies at its mirror place,
       which is where a run by local path looks for it. */
    CHECK(p_TRAClient_PutFile(client, self, 0, "", NULL, NULL) == 1);
    char copy[PATH_MAX];
    path_of(copy, "scratch/root__drive%s", self);
    CHECK(chmod(copy, 0700) == 0);
    path_of(out_file, "run-env-2.txt");
    FORMAT_PATH(params, "--write-env \"%s\" FLAT_A", out_file);
    pid = 0;
    CHECK(p_TRAClient_Run(client, self, params, "", 0, vars, "", "", &pid) == 1);
    CHECK(pid > 0);
    seen = helper_output(out_file);
    CHECK_STR(seen, "FLAT_A=(unset)\n");
    free(seen);

    /* A program that does not exist: false, with the agent's reason. */
    CHECK(p_TRAClient_Run(client, "/no/such/program", "", "", 0, NULL, "", "", &pid) == 0);
    char* error = NULL;
    CHECK(p_TRAClient_GetLastError(client, &error) == 1);
    CHECK(error && error[0] != '\0');
    release(&error);
}

static void environment(TRAClientHandle client)
{
    CHECK(p_TRAClient_SetEnv(client, "FLAT_SET", "set value") == 1);
    char* value = NULL;
    CHECK(p_TRAClient_GetEnv(client, "FLAT_SET", &value) == 1);
    CHECK_STR(value, "set value");
    release(&value);

    int32_t count = 0;
    TEnvVarInfo* vars = NULL;
    CHECK(p_TRAClient_GetEnvEx(client, &count, &vars) == 1);
    CHECK(count >= 2);
    int seen_agent = 0, seen_set = 0;
    for (int32_t i = 0; i < count && vars; ++i) {
        if (strcmp(vars[i].Name, "FLAT_AGENT_VAR") == 0 && strcmp(vars[i].Value, "from agent") == 0) seen_agent = 1;
        if (strcmp(vars[i].Name, "FLAT_SET") == 0 && strcmp(vars[i].Value, "set value") == 0) seen_set = 1;
    }
    CHECK(seen_agent && seen_set);
    release(&vars);

    uintptr_t handle = 1;
    int32_t port = 0, id = 0;
    CHECK(p_TRAClient_Debug(client, "", 0, &handle, &port, &id) == 1);
    CHECK(handle == 0);
    CHECK(port > 0);
}

/* The helper mode: NAME=VALUE of each named variable, one a line, then a
   second file that says the first is complete. */
static int write_env(int argc, char** argv)
{
    if (argc < 3) return 2;
    FILE* f = fopen(argv[2], "wb");
    if (!f) return 1;
    for (int i = 3; i < argc; ++i) {
        const char* value = getenv(argv[i]);
        fprintf(f, "%s=%s\n", argv[i], value ? value : "(unset)");
    }
    if (fclose(f) != 0) return 1;
    char done[PATH_MAX];
    FORMAT_PATH(done, "%s.done", argv[2]);
    return write_file(done, "") ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "--write-env") == 0) return write_env(argc, argv);
    if (argc != 3) {
        fprintf(stderr, "usage: %s <remoteagentclient.so> <standinagent>\n", argv[0]);
        return 2;
    }
    char self[PATH_MAX];
    if (!realpath(argv[0], self)) return 2;

    /* A private home: the library's settings and user folders go there. */
    const char* tmp = getenv("TMPDIR");
    FORMAT_PATH(base_dir, "%s/flat-test-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(base_dir)) return 2;
    char path[PATH_MAX];
    setenv("HOME", base_dir, 1);
    path_of(path, ".config");
    setenv("XDG_CONFIG_HOME", path, 1);
    path_of(path, ".local/share");
    setenv("XDG_DATA_HOME", path, 1);
    path_of(path, ".config/settings.json");
    setenv("KPX_SETTINGS_FILE", path, 1);
    setenv("TZ", "UTC", 1);
    tzset();

    char scratch[PATH_MAX], agent_log[PATH_MAX];
    path_of(scratch, "scratch");
    CHECK(make_dirs(scratch));
    path_of(agent_log, "agent.log");
    kill_agent_on_death();
    const int agent_port = start_agent(argv[2], scratch, agent_log);
    CHECK(agent_port > 0);

    void* library = NULL;
    if (agent_port > 0 && load_library(argv[1], &library)) {
        refuses_bad_handles();

        TRAClientFactoryHandle factory = NULL, again = NULL;
        CHECK(p_TRAClientFactory_GetInstance(&factory) == 1);
        CHECK(factory != NULL);
        CHECK(p_TRAClientFactory_GetInstance(&again) == 1);
        CHECK(again == factory);

        TRAClientHandle client = NULL;
        CHECK(p_TRAClientFactory_CreateClient(factory, "flat-profile", NULL, &client) == 1);
        CHECK(client != NULL);
        if (client) {
            properties(client);
            connects(client, agent_port);
            puts_and_lists(client);
            fetches(client);
            runs(client, self);
            environment(client);
            CHECK(p_TRAClient_Disconnect(client) == 1);
            TRABool connected = 1;
            CHECK(p_TRAClient_IsConnected(client, &connected) == 1);
            CHECK(connected == 0);

            /* Freed: the old handle is refused from then on. */
            TRAClientHandle stale = client;
            CHECK(p_TRAClient_Free(&client) == 1);
            CHECK(client == NULL);
            int32_t port = 0;
            CHECK(p_TRAClient_GetPort(stale, &port) == 0);
            CHECK(port == -1);
        }

        /* Freeing the factory frees the clients it still lists. */
        TRAClientHandle left = NULL;
        CHECK(p_TRAClientFactory_CreateClient(factory, "left-behind", NULL, &left) == 1);
        TRAClientFactoryHandle stale_factory = factory;
        CHECK(p_TRAClientFactory_Free(&factory) == 1);
        CHECK(factory == NULL);
        TRABool connected = 1;
        CHECK(p_TRAClient_IsConnected(left, &connected) == 0);
        CHECK(p_TRAClientFactory_Free(&stale_factory) == 0);
    } else {
        ++failures;
    }

    /* The library's record of the blocks it handed out goes when it is
       unloaded, at exit at the latest: a block not handed back then shows
       as lost to the memory checker. */
    if (library) CHECK(dlclose(library) == 0);
    stop_agent();
    if (failures) {
        char* log = read_file(agent_log);
        if (log && *log) fprintf(stderr, "agent's error output:\n%s", log);
        free(log);
    }
    if (!getenv("FLAT_TEST_KEEP")) remove_tree(base_dir);
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    else printf("flat interface: all checks passed\n");
    return failures ? 1 : 0;
}
