// The text of a failed call, for the user and the log. The host rejects with a plain string,
// the engine throws errors, and a value thrown by hostile input may fail even to be read.
export function errorText(error, fallback = 'Unknown error') {
  if (typeof error === 'string') return error;
  try {
    return String(error?.message ?? error);
  } catch {
    return fallback;
  }
}
