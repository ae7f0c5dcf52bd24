// Polls a check against the real app until it gives a truthy value (returned) or ten seconds
// pass; the last value or error is named in the failure.
export async function eventually(check, what) {
  let last;
  for (let attempt = 0; attempt < 100; attempt += 1) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${what} (last: ${last})`);
}

// Links the data file at path through "Open file", the way a user does, once start-up settled.
export async function openDataFile(desktop, app, path) {
  await eventually(() => app.execute('return document.documentElement.dataset.ready === "true";'), 'start-up');
  await desktop.queueDialogAnswers([path]);
  await app.execute('document.querySelector("#open-file-btn").click();');
  const name = path.split('/').pop();
  await eventually(() => app.execute('return document.querySelector("#file-status").textContent === arguments[0];', [name]), `${name} linked`);
}
