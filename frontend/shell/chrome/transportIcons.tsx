import { Icon, type IconProps } from './icons';

// Transport, for the players of the page (the editor's viewer).
export const ToStartIcon = ({ size = 14 }: IconProps) => (
  <Icon size={size}>
    <path d="M5 4v12M15 4l-7 6 7 6z" />
  </Icon>
);

export const StepBackIcon = ({ size = 14 }: IconProps) => (
  <Icon size={size}>
    <path d="M13 4l-6 6 6 6" />
  </Icon>
);

export const PlayIcon = ({ size = 14 }: IconProps) => (
  <Icon size={size}>
    <path d="M6 4l10 6-10 6z" />
  </Icon>
);

export const PauseIcon = ({ size = 14 }: IconProps) => (
  <Icon size={size}>
    <path d="M7 4v12M13 4v12" />
  </Icon>
);

export const StepForwardIcon = ({ size = 14 }: IconProps) => (
  <Icon size={size}>
    <path d="M7 4l6 6-6 6" />
  </Icon>
);

export const ToEndIcon = ({ size = 14 }: IconProps) => (
  <Icon size={size}>
    <path d="M15 4v12M5 4l7 6-7 6z" />
  </Icon>
);

export const LoopIcon = ({ size = 14 }: IconProps) => (
  <Icon size={size}>
    <path d="M4 9a5 5 0 0 1 5-5h5l-2-2M16 11a5 5 0 0 1-5 5H6l2 2" />
  </Icon>
);

export const LockIcon = ({ size = 12 }: IconProps) => (
  <Icon size={size}>
    <rect x="4.5" y="9" width="11" height="8" rx="1.5" />
    <path d="M7 9V6.5a3 3 0 0 1 6 0V9" />
  </Icon>
);
