// The studio's own controls, in the line drawing of the mode icons.
import { Icon, type IconProps } from './icons';

export const SettingsIcon = ({ size }: IconProps) => (
  <Icon size={size}>
    <circle cx="10" cy="10" r="2.5" />
    <path d="M8.6 2.5h2.8l.4 2.1 1.5.9 2-.8 1.4 2.4-1.6 1.4v1.9l1.6 1.4-1.4 2.4-2-.8-1.5.9-.4 2.1H8.6l-.4-2.1-1.5-.9-2 .8-1.4-2.4 1.6-1.4V9l-1.6-1.4 1.4-2.4 2 .8 1.5-.9z" />
  </Icon>
);

export const TerminalIcon = ({ size = 16 }: IconProps) => (
  <Icon size={size}>
    <path d="M4 6l4 4-4 4M10 14h6" />
  </Icon>
);

export const GenerationsIcon = ({ size = 16 }: IconProps) => (
  <Icon size={size}>
    <rect x="3" y="3" width="14" height="14" rx="2" />
    <path d="M7 8h6M7 12h6" />
  </Icon>
);

export const EditorIcon = ({ size = 16 }: IconProps) => (
  <Icon size={size}>
    <rect x="2.5" y="6" width="8" height="3.5" rx="1" />
    <rect x="8" y="11.5" width="9.5" height="3.5" rx="1" />
    <path d="M13 3v14" />
  </Icon>
);
