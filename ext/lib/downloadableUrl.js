// Which URLs are worth handing to a download manager.

const kDownloadableScheme = /^(https?|ftp):/i;

export function isDownloadableUrl(url) {
  return typeof url === "string" && kDownloadableScheme.test(url);
}

