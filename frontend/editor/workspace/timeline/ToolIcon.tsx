// 14 px line icons of the timeline tools.
const paths: Record<string, string> = {
  select: 'M3 2l8 5-3.5 1L9.5 12 8 12.7 6 8.8 3 11z',
  'track-select-forward': 'M2 4h5M2 10h5M8 3l4 4-4 4',
  blade: 'M3 11L11 3M9 3h2v2M4 9l1 1',
  ripple: 'M2 7h4M8 4v6M10 7h2M11 5l1 2-1 2',
  roll: 'M7 2v10M4 5L2 7l2 2M10 5l2 2-2 2',
  slip: 'M2 4h10v6H2zM5 7h4',
  slide: 'M4 4h6v6H4zM1 7h2M11 7h2',
  trim: 'M3 2v10M11 2v10M3 7h8',
};

export function ToolIcon({ tool }: { tool: string }) {
  return (
    <svg
      width="14"
      height="14"
      viewBox="0 0 14 14"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.3"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden
    >
      <path d={paths[tool] ?? paths.select} />
    </svg>
  );
}
