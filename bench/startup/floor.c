// The floor of the startup benchmark: the least a window around the engine has to do. It starts
// the engine first, the way the shell does in app mode, creates a sandboxed web view at once and
// loads the engine's address as soon as the engine prints it.
//
//   startup_floor RESOURCES
//
// RESOURCES holds node/bin/node and engine/bin/quendrix.js, as the shell's resource folder does.
// SIGTERM, SIGINT or closing the window stops the engine and then the program.

#define _GNU_SOURCE
#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

enum { output_limit = 4096, stop_grace_ms = 5000 };

static const char address_start[] = "http://127.0.0.1:";

typedef struct {
  pid_t engine;
  int engine_input;  // held open, as the shell holds the engine's keychain channel
  gboolean engine_running;
  gboolean stopping;
  WebKitWebView* view;
  char output[output_limit];
  size_t used;
  gboolean loaded;
  int status;
} FloorState;

// Starts node with the engine script in app mode, with the environment the shell gives it:
// the home folder, a fixed search path and the keychain channel on standard input. Standard
// output is a pipe whose read end lands in *output; standard error stays this program's.
static pid_t start_engine(const char* resources, int* input, int* output) {
  g_autofree char* node = g_build_filename(resources, "node", "bin", "node", NULL);
  g_autofree char* script = g_build_filename(resources, "engine", "bin", "quendrix.js", NULL);
  g_autofree char* home = g_strconcat("HOME=", g_get_home_dir(), NULL);
  char* const argv[] = {node, script, "app", "--no-open", NULL};
  char* const envp[] = {home, "PATH=/usr/bin:/bin:/usr/sbin:/sbin", "QUENDRIX_KEYCHAIN=app", NULL};

  int to_engine[2];
  int from_engine[2];
  if (pipe2(to_engine, O_CLOEXEC) != 0) {
    return -1;
  }
  if (pipe2(from_engine, O_CLOEXEC) != 0) {
    close(to_engine[0]);
    close(to_engine[1]);
    return -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // No engine outlives the program.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, NULL);
    if (dup2(to_engine[0], STDIN_FILENO) < 0 || dup2(from_engine[1], STDOUT_FILENO) < 0) {
      _exit(127);
    }
    execve(node, argv, envp);
    _exit(127);
  }
  close(to_engine[0]);
  close(from_engine[1]);
  if (pid < 0) {
    close(to_engine[1]);
    close(from_engine[0]);
    return -1;
  }
  *input = to_engine[1];
  *output = from_engine[0];
  return pid;
}

// The address in text: "http://127.0.0.1:" PORT "/#" TOKEN, the token in lower-case hex and
// followed by something else, so that a token cut between two reads is not taken. Returns its
// length, or 0 when text holds no complete address; *start gets where it begins.
static size_t find_address(const char* text, size_t length, size_t* start) {
  const size_t prefix = sizeof address_start - 1;
  const char* from = text;
  const char* end = text + length;
  while ((from = memmem(from, (size_t)(end - from), address_start, prefix)) != NULL) {
    const char* at = from + prefix;
    const char* digits = at;
    while (at < end && g_ascii_isdigit(*at)) {
      ++at;
    }
    if (at == digits || end - at < 2 || at[0] != '/' || at[1] != '#') {
      from = at;
      continue;
    }
    at += 2;
    const char* token = at;
    while (at < end && (g_ascii_isdigit(*at) || (*at >= 'a' && *at <= 'f'))) {
      ++at;
    }
    if (at == token) {
      from = at;
      continue;
    }
    if (at == end) {
      return 0;  // the token may go on in the next read
    }
    *start = (size_t)(from - text);
    return (size_t)(at - from);
  }
  return 0;
}

static gboolean read_output(int fd, GIOCondition condition, gpointer data) {
  (void)condition;
  FloorState* state = data;
  char chunk[1024];
  const ssize_t got = read(fd, chunk, sizeof chunk);
  if (got <= 0) {
    close(fd);
    return G_SOURCE_REMOVE;
  }
  if (state->loaded) {
    return G_SOURCE_CONTINUE;  // read and dropped, so the engine never blocks on a full pipe
  }
  size_t taken = (size_t)got;
  if (state->used + taken > sizeof state->output) {
    // No address fits in what is kept: the oldest half goes.
    const size_t kept = sizeof state->output / 2;
    memmove(state->output, state->output + state->used - MIN(state->used, kept),
            MIN(state->used, kept));
    state->used = MIN(state->used, kept);
    taken = MIN(taken, sizeof state->output - state->used);
  }
  memcpy(state->output + state->used, chunk, taken);
  state->used += taken;
  size_t start = 0;
  const size_t length = find_address(state->output, state->used, &start);
  if (length > 0) {
    g_autofree char* address = g_strndup(state->output + start, length);
    state->loaded = TRUE;
    webkit_web_view_load_uri(state->view, address);
  }
  return G_SOURCE_CONTINUE;
}

static gboolean kill_engine(gpointer data) {
  FloorState* state = data;
  if (state->engine_running) {
    kill(state->engine, SIGKILL);
  }
  return G_SOURCE_REMOVE;
}

static void stop(FloorState* state) {
  if (state->stopping) {
    return;
  }
  state->stopping = TRUE;
  if (!state->engine_running) {
    gtk_main_quit();
    return;
  }
  kill(state->engine, SIGTERM);
  g_timeout_add(stop_grace_ms, kill_engine, state);
}

static void engine_ended(GPid pid, gint wait_status, gpointer data) {
  FloorState* state = data;
  g_spawn_close_pid(pid);
  state->engine_running = FALSE;
  if (!state->stopping) {
    fprintf(stderr, "startup_floor: the engine ended (wait status %d)\n", wait_status);
    state->status = 1;
  }
  state->stopping = TRUE;
  gtk_main_quit();
}

static gboolean stop_on_signal(gpointer data) {
  stop(data);
  return G_SOURCE_CONTINUE;
}

static void window_destroyed(GtkWidget* window, gpointer data) {
  (void)window;
  stop(data);
}

// Without a GPU render node, compositing would run on the processor.
static gboolean has_render_node(void) {
  glob_t found;
  const gboolean any = glob("/dev/dri/renderD*", 0, NULL, &found) == 0;
  globfree(&found);
  return any;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: startup_floor RESOURCES\n");
    return 2;
  }
  static FloorState state;
  int output = -1;
  state.engine = start_engine(argv[1], &state.engine_input, &output);
  if (state.engine < 0) {
    perror("startup_floor: cannot start the engine");
    return 1;
  }
  state.engine_running = TRUE;

  gtk_init(&argc, &argv);
  g_child_watch_add(state.engine, engine_ended, &state);
  g_unix_signal_add(SIGTERM, stop_on_signal, &state);
  g_unix_signal_add(SIGINT, stop_on_signal, &state);

  // The sandbox keeps its bus relay's socket in the runtime folder and needs it to exist.
  g_mkdir_with_parents(g_get_user_runtime_dir(), 0700);
  g_autoptr(WebKitWebContext) context = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  if (!has_render_node()) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  state.view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, NULL));
  // An empty page at once starts the web process while the engine comes up.
  webkit_web_view_load_html(state.view, "", NULL);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quendrix");
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 720);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(state.view));
  g_signal_connect(window, "destroy", G_CALLBACK(window_destroyed), &state);
  g_unix_fd_add(output, G_IO_IN | G_IO_HUP | G_IO_ERR, read_output, &state);
  gtk_widget_show_all(window);

  gtk_main();
  close(state.engine_input);
  return state.status;
}
